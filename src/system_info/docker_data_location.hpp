// Where Docker keeps its data, for the disk figures. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelu {

// Every function here reads only the files it names and may run on any thread.

// What Docker Desktop's settings file under a home folder says about a custom folder for
// Docker's data (the member "CustomWslDistroDir").
struct DockerDesktopDataDir {
  enum class State {
    unreadable,  // missing, unreadable, not UTF-8 or not JSON
    not_set,     // not an object, an empty object, or no such member
    not_text,    // the member is not a string
    set,         // `folder` holds the member's text
  };
  State state = State::unreadable;
  std::string folder;
};
DockerDesktopDataDir docker_desktop_data_dir(std::string_view home);

// Windows: the drive text of Docker's data: "" when the settings cannot be read or the member is
// not a string, "C" when it is not set, else the member's first character (U+0000 for an empty
// text, which matches no disk).
std::string docker_data_drive(std::string_view home);

// A mount point of a volume (a drive root such as "D:\" or a mounted folder) and the volume's
// free bytes.
struct DiskFigures {
  std::string mount_point;
  std::uint64_t free_bytes = 0;
};

// Windows: the free bytes of the first disk whose mount point is the root of the drive named by
// the drive text ("D" chooses "D:\", never a folder mount whose path holds a D); for the empty
// drive text the first disk. 0 when none matches.
std::uint64_t drive_free_bytes(const std::vector<DiskFigures>& disks, std::string_view drive);

// Linux: the engine's data root: Docker Desktop's custom data folder when it is an absolute
// path, else the "data-root" of the engine configuration file when that is an absolute path,
// else "/var/lib/docker".
std::string engine_data_root(std::string_view home, const std::string& engine_config_file);

// Where Docker keeps its data on this platform, as the probe's disk choice expects it (Windows:
// the drive text; Linux: the engine's data root).
std::string docker_data_location(std::string_view home);

}  // namespace kelu
