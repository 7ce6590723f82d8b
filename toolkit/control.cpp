/*
 * Implements the control tree: each TControl keeps a parent pointer and each TWinControl a child
 * list (controls_), and SetParent and both destructors keep the two in step. Most setters return
 * early on an unchanged value; otherwise they store it, tell the owning form (found by climbing to
 * the root, which must be a TForm) and call Invalidate, which marks that form dirty. Showing,
 * enabled state and form coordinates are all derived by walking the parent chain. Focus and tab
 * navigation go through the form's FocusControl, over a depth-first list of windowed children
 * sorted by tab order.
 */
#include "toolkit/control.h"

#include <algorithm>

#include "toolkit/form.h"
#include "toolkit/main_thread.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {
  font_.OnChange = [this] { Invalidate(); };
}

TControl::~TControl() {
  // The form is told first, so it drops any hover, capture, last-press or focus pointer to this
  // control before the control leaves the tree.
  if (TForm* form = ParentForm()) form->ControlDestroyed(this);
  // Removing itself from the parent's list keeps the parent from holding a dangling pointer; the
  // parent's destructor does the reverse by clearing each child's parent_.
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TControl::SetParent(TWinControl* parent) {
  TK_ASSERT_MAIN_THREAD("a control's parent");
  // The same parent changes nothing, so the control keeps its place in the child list.
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) {
    // A windowed control with no tab order yet (negative) gets the next one in its new parent:
    // with three windowed siblings it gets 3, the last place. It is counted before push_back, so
    // it does not count itself.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && self->tab_order_ < 0) {
      self->tab_order_ = static_cast<int>(parent_->TabOrderedChildren().size());
    }
    parent_->controls_.push_back(this);
    // Like the framework's ParentFont: a new child starts with its parent's font.
    font_.Assign(parent_->font_);
  }
  Invalidate();
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // Null when the topmost ancestor is not a TForm, so in a detached tree Invalidate, focus and
  // state notices do nothing.
  return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  TK_ASSERT_MAIN_THREAD("a control's bounds");
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControl::SetVisible(bool visible) {
  TK_ASSERT_MAIN_THREAD("a control's visibility");
  if (visible_ == visible) return;
  visible_ = visible;
  // The control's own reaction (for a form: positioning, OnShow, activation) runs before the form
  // updates the showing state of this control's subtree.
  VisibleChanged();
  if (TForm* form = ParentForm()) form->ShowingChanged(this);
  Invalidate();
}

// Showing needs this control and every ancestor visible and the root to be a form: a visible
// button in a hidden panel, or in a tree with no form, is not showing.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    if (!c->parent_) return dynamic_cast<const TForm*>(c) != nullptr;
  }
  return false;
}

void TControl::SetEnabled(bool enabled) {
  TK_ASSERT_MAIN_THREAD("a control's enabled state");
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (TForm* form = ParentForm()) {
    // On disabling, the form drops the focus when it lies inside this control and rechecks the
    // hover.
    if (!enabled) form->ControlDisabled(this);
    form->ControlStateChanged();
  }
  Invalidate();
}

// Unlike Showing, this does not require a form at the root.
bool TControl::EffectivelyEnabled() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void TControl::SetCaption(std::string caption) {
  TK_ASSERT_MAIN_THREAD("a caption");
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  CaptionChanged();
  Invalidate();
}

void TControl::SetColor(TColor color) {
  TK_ASSERT_MAIN_THREAD("a control's colour");
  if (color_ == color) return;
  color_ = color;
  Invalidate();
}

// Adds the offsets of this control and each ancestor except the root form: a control at (10,5) in
// a panel at (100,50) maps (0,0) to (110,55).
TPoint TControl::ClientToForm(TPoint p) const {
  for (const TControl* c = this; c && c->parent_; c = c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

void TControl::Invalidate() {
  if (TForm* form = ParentForm()) form->MarkDirty();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children are only detached here, so their own destructors find no parent list to edit.
  for (TControl* c : controls_) c->parent_ = nullptr;
}

bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c; c = c->Parent()) {
    if (c == this) return true;
  }
  return false;
}

// HitTest walks controls_ from the end, so moving a child to the end makes it win hits over its
// overlapping siblings.
void TWinControl::BringToFront(TControl* child) {
  auto it = std::find(controls_.begin(), controls_.end(), child);
  if (it == controls_.end()) return;
  controls_.erase(it);
  controls_.push_back(child);
  Invalidate();
}

void TWinControl::SetTabOrder(int order) {
  TK_ASSERT_MAIN_THREAD("a tab order");
  // Nothing is invalidated or resorted here; the new order counts from the next TabOrderedChildren
  // call.
  tab_order_ = order;
}

bool TWinControl::CanFocus() const {
  // A window under a modal one keeps its own focus, which its handlers may move (a page change
  // made while a dialog is shown); only the input stays with the modal window.
  return Showing() && EffectivelyEnabled() && ParentForm() != nullptr;
}

bool TWinControl::Focused() const {
  TForm* form = ParentForm();
  return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  if (TForm* form = ParentForm()) form->FocusControl(this);
}

// Focuses the first control in depth-first tab order that is a tab stop and can focus; with none,
// or no form, the focus stays.
void TWinControl::SelectFirst() {
  TForm* form = ParentForm();
  if (!form) return;
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* c : list) {
    if (c->TabStop() && c->CanFocus()) {
      form->FocusControl(c);
      return;
    }
  }
}

std::vector<TWinControl*> TWinControl::TabOrderedChildren() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  }
  // stable_sort keeps child-list order among equal tab orders.
  std::stable_sort(list.begin(), list.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->tab_order_ < b->tab_order_; });
  return list;
}

// Each child is followed by its own descendants before its next sibling: panel(0){editA, editB},
// button(1) gives panel, editA, editB, button.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : TabOrderedChildren()) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::HandleKeyDown(uint16_t key, TShiftState shift) {
  (void)key;
  (void)shift;
  // Returning false tells TForm::KeyDown the key was not handled, so PressKey goes on to type its
  // character.
  return false;
}
