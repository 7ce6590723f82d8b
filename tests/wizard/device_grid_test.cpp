// The device page's grid over the device list: its size, what each cell draws and when, and
// what a click on a row chooses; the page's show handler and the hidden list's click.
#include <gtest/gtest.h>

#include <variant>

#include "device_page_support.h"
#include "link/transport.h"
#include "toolkit/canvas.h"

namespace {

// Fixture for the device page's grid; it adds simulated boxes before or between rounds and reads
// back what the grid paints.
class DeviceGridTest : public DevicePageTest {
 protected:
  // What the grid's cells draw now, as the painter would have them draw.
  std::vector<CanvasOp> PaintGrid() {
    // Paints every cell into a recording canvas instead of the screen, so the tests can inspect
    // each bitmap and text operation in the order it was drawn.
    TRecordingCanvas canvas;
    form_Main->sg_NASList->PaintCells(&canvas);
    return canvas.ops;
  }
  // Adds count boxes named NAS-1, NAS-2 and so on; boxes_ keeps counting across calls, so calls of
  // 2 and then 3 give NAS-1 to NAS-5 with no repeated name.
  void AddBoxes(int count) {
    for (int i = 0; i < count; ++i) {
      sim::BoxConfig box;
      box.model_name = "NAS-" + std::to_string(++boxes_);
      AddNextBox(box);
    }
  }
  // Total boxes added so far; the tests compare it with the number of listed devices after each
  // round.
  int boxes_ = 0;
};

TEST_F(DeviceGridTest, NineRowsServeUpToNineDevicesThenOneRowPerDeviceBesideTheScrollBar) {
  struct Step {
    int boxes_added;
    int rows;
    int width;
    int column_width;
    int selected;
  };
  // boxes_added is cumulative, so the steps check 0, 1, 9 and 10 devices. Up to nine, the grid
  // keeps nine rows, is 389 wide and has 129-wide columns. The tenth device gives ten rows, a
  // 391-wide grid and 124-wide columns. The choice is -1 while the list is empty and row 0 after
  // any round that found a device.
  const Step steps[] = {{0, 9, 389, 129, -1}, {1, 9, 389, 129, 0}, {8, 9, 389, 129, 0}, {1, 10, 391, 124, 0}};
  Start();
  for (const Step& s : steps) {
    AddBoxes(s.boxes_added);
    // The first step adds nothing and relies on the round that the page starts when shown; later
    // steps need Refresh for the new boxes to be found.
    if (boxes_ > 0) ClickRefresh();
    WaitForRoundEnd();
    const TStringGrid& grid = *form_Main->sg_NASList;
    const int devices = form_Main->ListView1->Count();
    SCOPED_TRACE(devices);
    EXPECT_EQ(devices, boxes_);
    EXPECT_EQ(grid.RowCount(), s.rows);
    EXPECT_EQ(grid.Width(), s.width);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.ColWidth(c), s.column_width);
    EXPECT_EQ(form_Main->NASSelectedRow, s.selected);
    for (int r = 0; r < grid.RowCount(); ++r) {
      // Rows past the last device are fillers whose three cells hold empty strings; device rows
      // copy the hidden list's caption and its first two sub-items.
      const bool device = r < devices;
      const TListItem* item = device ? form_Main->ListView1->Item(r) : nullptr;
      EXPECT_EQ(grid.Cell(0, r), device ? item->Caption() : "");
      EXPECT_EQ(grid.Cell(1, r), device ? item->SubItems()[0] : "");
      EXPECT_EQ(grid.Cell(2, r), device ? item->SubItems()[1] : "");
    }
  }
}

TEST_F(DeviceGridTest, DeviceRowsShowTheirTextsOnlyWhileNoUdpWorkIsUnderWay) {
  AddBoxes(2);
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  // Image 0 is the plain row picture and image 1 the picture of the chosen row.
  const auto row_picture = f.imgList->Image(0);
  const auto selected_picture = f.imgList->Image(1);

  const std::vector<CanvasOp> idle = PaintGrid();
  int pictures = 0, texts = 0;
  for (const CanvasOp& op : idle) {
    if (const auto* b = std::get_if<CanvasBitmapOp>(&op)) {
      // Every cell draws its own picture at its own corner.
      const int row = b->y / 25, col = b->x / 130;
      const TRect cell = f.sg_NASList->CellRect(col, row);
      EXPECT_EQ(b->x, cell.Left);
      EXPECT_EQ(b->y, cell.Top);
      // Row 0 is chosen at the round's end, so only its cells carry the selected picture.
      EXPECT_EQ(b->bitmap, row == 0 ? selected_picture : row_picture) << "row " << row;
      EXPECT_TRUE(b->enabled);
      ++pictures;
    } else if (const auto* t = std::get_if<CanvasTextOp>(&op)) {
      const int row = t->rect.Top / 25, col = t->rect.Left / 130;
      ASSERT_LT(row, 2) << "a filler row draws no text";
      EXPECT_EQ(t->text, f.sg_NASList->Cell(col, row));
      const TRect cell = f.sg_NASList->CellRect(col, row);
      EXPECT_TRUE(t->rect.Left == cell.Left && t->rect.Top == cell.Top && t->rect.Right == cell.Right &&
                  t->rect.Bottom == cell.Bottom);
      EXPECT_EQ(t->flags, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
      EXPECT_EQ(t->bk_mode, TRANSPARENT);
      EXPECT_EQ(t->font.Color(), clBtnFace);
      EXPECT_EQ(t->font.Style(), 0u);
      EXPECT_EQ(t->font.Name(), "Verdana");
      ++texts;
    }
  }
  // 9 rows by 3 columns give 27 pictures, and 2 devices by 3 columns give 6 texts.
  EXPECT_EQ(pictures, 9 * 3);
  EXPECT_EQ(texts, 2 * 3);

  // A disk command's socket (no round): the rows keep their pictures, the texts go.
  OpenUdpSocket();
  const std::vector<CanvasOp> busy = PaintGrid();
  // The receiver is stopped only after painting, so the round started next does not meet an open
  // socket.
  StopUdpReceiver();
  EXPECT_EQ(busy.size(), 9u * 3) << "pictures only";
  for (const CanvasOp& op : busy) EXPECT_TRUE(std::holds_alternative<CanvasBitmapOp>(op));

  // During a round the rows that have come in show their pictures only.
  ClickRefresh();
  // 500 ms into the round both replies have arrived, but the round is still running.
  RunFor(500);
  ASSERT_EQ(f.ListView1->Count(), 2);
  const std::vector<CanvasOp> searching = PaintGrid();
  EXPECT_EQ(searching.size(), 9u * 3);
  for (const CanvasOp& op : searching) {
    const auto* b = std::get_if<CanvasBitmapOp>(&op);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmap, row_picture) << "the grid was emptied: no row is selected";
  }
}

TEST_F(DeviceGridTest, ClickingADeviceRowChoosesItAndAFillerRowLeavesNoChoice) {
  AddBoxes(2);
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  ASSERT_TRUE(f.btn_Next->Enabled()) << "the round's end enables Next with row 0 chosen";

  // With two devices, row 5 is a filler, so the click clears the choice and disables Next.
  ClickDeviceRow(5);
  EXPECT_EQ(f.NASSelectedRow, -1);
  EXPECT_EQ(f.ListView1->ItemIndex(), -1);
  EXPECT_FALSE(f.btn_Next->Enabled());
  // clBtnShadow is the greyed label of a disabled Next; clBtnFace below is its enabled colour.
  EXPECT_EQ(f.lab_btnNext->GetFont().Color(), clBtnShadow);

  ClickDeviceRow(1);
  EXPECT_EQ(f.NASSelectedRow, 1);
  EXPECT_EQ(f.ListView1->ItemIndex(), 1);
  EXPECT_TRUE(f.btn_Next->Enabled());
  EXPECT_EQ(f.lab_btnNext->GetFont().Color(), clBtnFace);
  bool selected_drawn = false;
  for (const CanvasOp& op : PaintGrid()) {
    const auto* b = std::get_if<CanvasBitmapOp>(&op);
    // Finds whether the selected picture is drawn at the top of row 1, the row just clicked.
    if (b && b->bitmap == f.imgList->Image(1)) selected_drawn |= b->y == f.sg_NASList->CellRect(0, 1).Top;
  }
  EXPECT_TRUE(selected_drawn);

  // The cell under the pointer decides, and the hand shows over the cells only.
  const TPoint cell = DeviceCell(2, 1);
  // Moving over column 2 of row 1 records that cell as hovered and shows the hand; a move onto a
  // label outside the grid resets both to -1 and brings back the default cursor.
  driver_.MoveTo(cell.X, cell.Y);
  EXPECT_EQ(f.NASHoverRow, 1);
  EXPECT_EQ(f.NASHoverCol, 2);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  driver_.MoveTo("lab_Step1");
  EXPECT_EQ(f.NASHoverRow, -1);
  EXPECT_EQ(f.NASHoverCol, -1);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// A click chooses the row under the pointer as the user sees it, also when the pointer has not
// moved since the grid changed beneath it: scrolled by the wheel, or enabled again at the end of a
// round that the pointer rested through.
TEST_F(DeviceGridTest, AClickChoosesTheRowUnderARestingPointerAfterTheGridChangedBeneathIt) {
  AddBoxes(12);
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  ASSERT_EQ(f.ListView1->Count(), 12);
  auto expect_chosen = [&](int row, const char* after) {
    EXPECT_EQ(f.NASSelectedRow, row) << after;
    EXPECT_EQ(f.ListView1->ItemIndex(), row) << after;
    EXPECT_TRUE(f.btn_Next->Enabled()) << after;
  };

  // The pointer stays on the second visible row throughout; only the grid changes under it.
  const TPoint at = DeviceCell(1, 1);
  driver_.MoveTo(at.X, at.Y);
  // One wheel step down scrolls three rows, so the second visible row becomes device 4.
  driver_.Wheel(at.X, at.Y, -1);
  ASSERT_EQ(f.sg_NASList->TopRow(), 3);
  driver_.ClickAt(at.X, at.Y);
  expect_chosen(4, "a wheel turn");

  // The refresh disables the grid for the round, and the pointer move below happens while it is
  // disabled, so the grid sees no hover then.
  ClickRefresh();
  RunFor(100);
  ASSERT_FALSE(f.sg_NASList->Enabled()) << "the grid takes no click while the round runs";
  driver_.MoveTo(at.X, at.Y);
  WaitForRoundEnd();
  ASSERT_TRUE(f.sg_NASList->Enabled());
  // Waits longer than the double-click interval, so this click is not taken as the second half of
  // a double click with the earlier one.
  RunFor(kDoubleClickMs + 1);
  driver_.ClickAt(at.X, at.Y);
  // The round may leave the grid scrolled anywhere, so the expected row is taken from the top row
  // at the moment of the click.
  expect_chosen(f.sg_NASList->TopRow() + 1, "a round the pointer rested through");
}

TEST_F(DeviceGridTest, WithoutDevicesEveryRowIsAFillerAndAClickKeepsNextDisabled) {
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  // With no devices, every cell draws only the plain picture and no text.
  for (const CanvasOp& op : PaintGrid()) {
    const auto* b = std::get_if<CanvasBitmapOp>(&op);
    ASSERT_NE(b, nullptr) << "no text without devices";
    EXPECT_EQ(b->bitmap, f.imgList->Image(0));
  }
  ClickDeviceRow(0);
  EXPECT_FALSE(f.btn_Next->Enabled());
  EXPECT_EQ(f.ListView1->ItemIndex(), -1);
}

TEST_F(DeviceGridTest, TheHiddenListsClickEnablesNextOnlyForASelectedRowOutsideUdpWork) {
  AddBoxes(1);
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  // Next is disabled first, so only the click handler can have enabled it again.
  f.btn_Next->SetEnabled(false);
  f.ListView1Click(f.ListView1);
  EXPECT_TRUE(f.btn_Next->Enabled());
  EXPECT_EQ(f.lab_btnNext->GetFont().Color(), clBtnFace);

  // With a receiver socket open, the same click leaves Next disabled.
  OpenUdpSocket();
  f.ListView1Click(f.ListView1);
  StopUdpReceiver();
  EXPECT_FALSE(f.btn_Next->Enabled()) << "a receiver at work";

  // With no item selected, the click disables Next and greys its label.
  f.ListView1->SetItemIndex(-1);
  f.ListView1Click(f.ListView1);
  EXPECT_FALSE(f.btn_Next->Enabled());
  EXPECT_EQ(f.lab_btnNext->GetFont().Color(), clBtnShadow);
}

TEST_F(DeviceGridTest, ShowingTheDevicePageStartsARoundWithOnlyNextShown) {
  AddBoxes(1);
  Start();
  Tform_Main& f = *form_Main;
  // The discovery timer runs right after the first show, before any Refresh click.
  EXPECT_TRUE(f.timer_DeviceDiscovery->Enabled()) << "the first show searches although Refresh starts disabled";
  EXPECT_FALSE(f.panel_btnCancel->Visible());
  EXPECT_FALSE(f.btn_Cancel->Visible());
  EXPECT_FALSE(f.panel_btnBack->Visible());
  EXPECT_TRUE(f.panel_btnNext->Visible());
  EXPECT_EQ(f.lab_btnNext->Caption(), "Next");
  WaitForRoundEnd();

  // Another page shows Back. Coming back to the device list hides it, empties the list and starts
  // a new round that finds the one box again.
  f.PageControl1->SetActivePage(f.tab_UserPassValid);
  EXPECT_TRUE(f.panel_btnBack->Visible());
  f.PageControl1->SetActivePage(f.tab_NASList);
  EXPECT_TRUE(f.timer_DeviceDiscovery->Enabled()) << "coming back searches again";
  EXPECT_EQ(f.ListView1->Count(), 0);
  EXPECT_FALSE(f.panel_btnBack->Visible());
  WaitForRoundEnd();
  EXPECT_EQ(f.ListView1->Count(), 1);
}

}  // namespace
