/*
 * Works out which device file to open from a port number and the optional COMA setting. ReadComa
 * sorts the setting into a device path, an I/O base with interrupt, or nothing; FindDevice then
 * turns that into a path, searching sysfs when only an I/O base is known. Malformed settings stop
 * at ReadComa, and MalformedComaText words the message for them.
 */
#include "port_device.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "text/visible_text.h"

namespace keldro {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The entries of `dir`, sorted; none when it cannot be read.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      // Leaves out "." and ".." along with hidden entries.
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(d);
  }
  // readdir gives no particular order; sorting makes FindDevice's first match the same on every
  // run. The order is by text, so ttyS10 comes before ttyS2.
  std::sort(names.begin(), names.end());
  return names;
}

// The I/O base in a sysfs "port" file ("0x3F8"), 0 when absent.
uint32_t SysfsIoBase(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return 0;
  unsigned long value = 0;
  // %lx accepts the number with or without its 0x prefix.
  if (std::sscanf(text.c_str(), "%lx", &value) != 1) return 0;
  return static_cast<uint32_t>(value);
}

std::string HexBase(uint32_t base) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", base);
  return text;
}

}  // namespace

std::optional<ClassicPort> ParseClassicPort(const std::string& text) {
  const size_t comma = text.find(',');
  // One to four hex digits, so the base is at most 0xFFFF and the sum below cannot overflow.
  if (comma == std::string::npos || comma == 0 || comma > 4) return {};
  uint32_t base = 0;
  for (size_t i = 0; i < comma; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return {};
    // For 3f8 the value goes 3, 63, 1016, which is 0x3F8.
    base = base * 16 + static_cast<uint32_t>(digit);
  }
  const std::string irq_text = text.substr(comma + 1);
  if (irq_text.empty() || irq_text.size() > 2) return {};
  int irq = 0;
  for (char c : irq_text) {
    if (c < '0' || c > '9') return {};
    irq = irq * 10 + (c - '0');
  }
  // Base 0 is refused here, which lets SysfsIoBase use 0 for "no port" without FindDevice ever
  // matching it.
  if (base == 0 || irq > 15) return {};
  return ClassicPort{base, irq};
}

std::optional<PortAddress> ReadComa(int16_t number,
                                    const std::optional<std::string>& coma) {
  PortAddress where;
  where.number = number;
  // An empty COMA counts as unset: the port number alone decides.
  if (!coma || coma->empty()) return where;
  where.coma = *coma;
  if (coma->front() == '/') {
    where.device = *coma;
    return where;
  }
  where.classic = ParseClassicPort(*coma);
  // nullopt means only that COMA is malformed; a missing one has already returned an address
  // above.
  if (!where.classic) return std::nullopt;
  return where;
}

std::string MalformedComaText(const std::string& coma) {
  return "COMA not set correctly: \"" + base::VisibleText(coma) +
         "\". Use an I/O base and interrupt as in 3f8,2, or a device as in "
         "/dev/ttyUSB0.";
}

DeviceChoice FindDevice(const PortAddress& where, const std::string& dev_dir,
                        const std::string& sysfs_tty_dir) {
  // A device path wins over the rest and is not checked for existence. In the result either the
  // path or the message is filled, never both.
  if (!where.device.empty()) return {where.device, ""};
  if (!where.classic) {
    return {dev_dir + "/ttyS" + std::to_string(where.number), ""};
  }
  const uint32_t base = where.classic->io_base;
  for (const std::string& name : DirectoryEntries(sysfs_tty_dir)) {
    // The I/O base alone decides the match; the interrupt is not compared.
    if (SysfsIoBase(sysfs_tty_dir + "/" + name + "/port") == base) {
      return {dev_dir + "/" + name, ""};
    }
  }
  return {"", "No serial port at I/O base " + HexBase(base) + " (COMA=" +
                  where.coma + ")."};
}

}  // namespace keldro
