// The application package: the zip whose entries under "assets/" are the
// packaged files, read through minizip as on the device. On the device the
// Java shell knows its path; the desktop host and the tests set it here.
//
// Each lookup opens the archive and closes it again. Entry names are compared
// exactly (letter case counts). Thread-safe.
#pragma once

#include <string>

namespace shell {

// Sets the package's path ("" for none).
void setPackagePath(const std::string& path);
std::string packagePath();

// True when the package holds the entry "assets/" + name. False when it does
// not (*error is left empty), or when the package cannot be opened (*error,
// when given, says why).
bool packageHasAsset(const std::string& name, std::string* error = nullptr);

// Reads the entry "assets/" + name whole into *out. False, with *out empty and
// a reason in *error, when the package cannot be opened, the entry is absent,
// or its bytes do not read back whole and intact (short read, CRC mismatch).
bool readPackageAsset(const std::string& name, std::string* out, std::string* error = nullptr);

}  // namespace shell
