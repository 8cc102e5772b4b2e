#pragma once
// Where the GST tool's password lives: with the user who runs the program,
// never in the installation. The desktop's Secret Service (through
// libsecret: GNOME Keyring, KWallet) when one answers on the session bus;
// else a file only its owner may read, mode 0600, in the user's own
// configuration folder ($XDG_CONFIG_HOME/orv, default ~/.config/orv). Each
// seat's user stores their own.
//
// The environment variable ORV_SECRET_STORE=file keeps to the file even
// where a Secret Service runs (tests, and seats whose keyring is not
// wanted). Nothing here logs, shows or throws the password.
#include <filesystem>
#include <string>
#include <string_view>

#include "programs/gst/cloud_settings.h"

namespace orv::programs::gst {

// The user's configuration folder of the system: $XDG_CONFIG_HOME/orv when
// that is an absolute path, else $HOME/.config/orv. Throws
// CloudSettingsError when neither can be found.
std::filesystem::path userConfigFolder();

// The file that holds the password of the GST tool user `settings` names
// at the tool's address, in userConfigFolder() (its name is a digest of the
// two, so one user may hold passwords of several tools).
std::filesystem::path toolPasswordFile(const CloudSettings& settings);

// Whether the Secret Service is to be tried: a session bus is given and
// ORV_SECRET_STORE is not "file".
bool secretServiceWanted();

// Stores the password (checked by checkGstToolPassword) for the user who
// runs this program: in the Secret Service when one takes it (a copy left
// in the file is then removed), else in toolPasswordFile, 0600, written in
// one rename inside a folder of the user's own (0700). Returns where it
// went ("the desktop's Secret Service" or the file's path). Throws
// CloudSettingsError.
std::string storeToolPassword(const CloudSettings& settings, std::string_view password);

// The stored password in locked memory: the Secret Service's, else the
// file's. The file must be a regular file (not a link) of this user that
// no one else may read. Throws CloudSettingsError saying how to store one.
LockedBytes readToolPassword(const CloudSettings& settings);

// The installation's old key file (settings.oldKeyFile, which every user
// of the installation's group could read): when it is there its password
// is moved into this user's store (unless the user has stored one already)
// and the file is removed. Returns a note for the user saying so; "" when
// there was no such file. Throws CloudSettingsError when the file cannot be
// read or removed.
std::string moveOldKeyFile(const CloudSettings& settings);

}  // namespace orv::programs::gst
