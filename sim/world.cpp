/*
 * Builds a simulated LAN with the PC host on it and creates the PC's platform fakes, all tied to
 * that host. It points the PC's ping responder and network-share resolver back at the boxes added
 * here. Install hands the fakes to the platform layer, and the destructor takes them back. Boxes
 * sit in a list under a mutex, because the LAN's thread reads them through BoxAnswer while AddBox
 * may still be adding more.
 */
#include "sim/world.h"

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/unicode.h"

namespace sim {

// Members start in declaration order, so lan_ exists before pc_ binds to the host it returns, and
// pc_ exists before the sockets, adapters and processes that take it.
World::World(uint32_t seed)
    : lan_(std::make_unique<Lan>(seed)),
      pc_(lan_->AddHost("pc")),
      sockets_(std::make_unique<LanSockets>(pc_)),
      adapters_(std::make_unique<LanAdapters>(pc_)),
      drives_(std::make_unique<SimDrives>()),
      services_(std::make_unique<SimServiceManager>()),
      firewall_(std::make_unique<SimFirewall>()),
      os_version_(std::make_unique<SimOsVersion>()),
      processes_(std::make_unique<SimProcesses>(*lan_, pc_)),
      shell_(std::make_unique<SimShell>()) {
  processes_->SetResponder([this](Ipv4 address) { return BoxAnswer(address); });
  drives_->SetShareResolver([this](const std::string& remote) { return BoxShare(remote); });
}

World::~World() {
  // A world that never called Install leaves the platform's hooks as they are.
  if (installed_) {
    platform::InstallSockets(nullptr);
    platform::InstallAdapters(nullptr);
    platform::InstallDrives(nullptr);
    platform::InstallServiceManager(nullptr);
    platform::InstallFirewall(nullptr);
    platform::InstallOsVersion(nullptr);
    platform::InstallProcesses(nullptr);
    platform::InstallShell(nullptr);
  }
  // The LAN's thread delivers to the PC's sockets and writes the pings' output: it ends before
  // they go.
  lan_->Stop();
  // The sockets go right after the LAN's thread ends, while the boxes are still alive.
  sockets_.reset();
}

// A std::list never moves its elements, so the returned reference stays valid however many boxes
// come later.
BoxNode& World::AddBox(const std::string& name, const std::string& segment, BoxConfig config) {
  std::lock_guard<std::mutex> lock(boxes_mutex_);
  return boxes_.emplace_back(*lan_, name, segment, std::move(config));
}

void World::Install() {
  platform::InstallSockets(sockets_.get());
  platform::InstallAdapters(adapters_.get());
  platform::InstallDrives(drives_.get());
  platform::InstallServiceManager(services_.get());
  platform::InstallFirewall(firewall_.get());
  platform::InstallOsVersion(os_version_.get());
  platform::InstallProcesses(processes_.get());
  platform::InstallShell(shell_.get());
  installed_ = true;
}

// The clock is read before the lock is taken. The first box that is online at that moment and has
// that address gives the same fixed answer.
std::optional<PingAnswer> World::BoxAnswer(Ipv4 address) {
  const uint64_t now = platform::CurrentClock().NowMs();
  std::lock_guard<std::mutex> lock(boxes_mutex_);
  for (BoxNode& node : boxes_) {
    bool answers = false;
    node.WithBox([&](Box& box) { answers = box.Online(now) && box.Address(now) == address; });
    if (answers) return PingAnswer{0, 64};
  }
  return std::nullopt;
}

// For "\\NAS\Volume_1\dir", the first backslash at or after index 2 is at 5, so share_start is 6
// and share_end is 14. That gives server "NAS" and share "Volume_1". The parsing needs two leading
// backslashes and one after the server.
platform::DWORD World::BoxShare(const std::string& remote_name) {
  // "\\server\share[\...]"
  const size_t share_start = remote_name.find('\\', 2) + 1;
  const size_t share_end = remote_name.find('\\', share_start);
  const std::u16string server = platform::Utf8ToUtf16(remote_name.substr(2, share_start - 3));
  const std::u16string share = platform::Utf8ToUtf16(remote_name.substr(share_start, share_end - share_start));
  const uint64_t now = platform::CurrentClock().NowMs();
  std::lock_guard<std::mutex> lock(boxes_mutex_);
  for (BoxNode& node : boxes_) {
    // A box that is offline or has another name leaves ERROR_BAD_NETPATH, and the loop goes on.
    // The first box whose name matches decides, whether it reports success or ERROR_BAD_NET_NAME.
    platform::DWORD result = platform::ERROR_BAD_NETPATH;
    node.WithBox([&](Box& box) {
      // The box keeps its name as the bytes it was sent; the PC names it in its own code page.
      const std::string name = platform::FromAnsi(platform::AnsiString(box.config().host_name));
      if (!box.Online(now) || !platform::NamesEqual(platform::Utf8ToUtf16(name), server)) return;
      const bool formatted = box.disks().HasFormattedVolume(now);
      const auto& bays = box.disks().bays();
      // The second bay counts only if it holds a Standard volume with a file system.
      const bool second = bays[1].present && bays[1].kind == VolumeKind::kStandard && bays[1].fs != FileSystem::kNone;
      // Any other share name is never found on a matching box.
      const bool exists = platform::NamesEqual(share, u"Volume_1")   ? formatted
                          : platform::NamesEqual(share, u"Volume_2") ? formatted && second
                                                                     : false;
      result = exists ? platform::ERROR_SUCCESS : platform::ERROR_BAD_NET_NAME;
    });
    if (result != platform::ERROR_BAD_NETPATH) return result;
  }
  return platform::ERROR_BAD_NETPATH;
}

}  // namespace sim
