/*
 * Keeps one password for each pair of tool address and user, in the desktop's Secret Service or in
 * a file of the user's own. Storing tries the service first and falls back to the file; reading
 * asks in the same order, so a password is found wherever it went. The file's name comes from the
 * settings alone, so writer and reader agree on it without an index. The old shared key file is
 * read once, stored through the same path and only then removed. Failures are thrown as
 * CloudSettingsError.
 */
#include "programs/gst/secret_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef ORV_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace orv::programs::gst {
namespace fs = std::filesystem;
namespace {

// The line end may be CR LF, so 256 + 2 = 258; a file of 259 bytes is refused before it is read.
constexpr std::size_t kMaxFileBytes = 258;  // a password of 256 bytes and a line end

// Closes the descriptor on every way out, also when a check throws. Code that closes it by hand
// must set `fd` to -1 afterwards.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The high half of each byte comes first: 0xa7 gives "a7", so n bytes give 2n characters.
std::string hex(const unsigned char* bytes, std::size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0xf];
  }
  return out;
}

// The user's folder, made 0700 when missing. One that is a link, not this
// user's or open to others is refused: the password would not be the
// user's alone there.
fs::path ownFolder() {
  const fs::path folder = userConfigFolder();
  std::error_code ec;
  // The error code is not looked at: if the parent could not be made, the mkdir below fails and
  // reports the reason. The last level is left to mkdir, so that it has mode 0700 from its first
  // moment.
  fs::create_directories(folder.parent_path(), ec);
  // EEXIST is no failure here; what already stands there is judged by the checks that follow.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw CloudSettingsError("cannot make " + folder.string() + ": " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails S_ISDIR.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw CloudSettingsError(folder.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) throw CloudSettingsError(folder.string() + " is not yours");
  // A folder of the user's that others may enter is closed, not refused: 0755 & 0077 is 0055, so
  // chmod sets 0755 & 0700 = 0700. Only a failing chmod throws.
  if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0)
    throw CloudSettingsError("cannot close " + folder.string() + " to other users");
  return folder;
}

// Writes `bytes` as `target`, mode 0600, in one rename.
void writeOwnFile(const fs::path& target, std::string_view bytes) {
  // The temporary file lies beside its target because rename replaces a file in one step only
  // within one file system. mkstemp overwrites the six X in place, so `tmpl` then holds the real
  // name.
  std::string tmpl = target.string() + ".XXXXXX";
  Fd f{::mkstemp(tmpl.data())};  // 0600 whatever the umask
  if (f.fd < 0) throw CloudSettingsError("cannot write in " + target.parent_path().string());
  bool good = ::fchmod(f.fd, 0600) == 0;
  std::size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from `done`; a call broken off by a
  // signal is repeated.
  while (good && done < bytes.size()) {
    const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) good = false;
    else done += static_cast<std::size_t>(n);
  }
  // The bytes must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (good) good = ::fsync(f.fd) == 0;
  if (::close(f.fd) != 0) good = false;
  // Keeps the destructor from closing the same number again, which might by then belong to another
  // open file.
  f.fd = -1;
  // On any failure the target keeps its former content and the temporary file, which may hold part
  // of the password, is removed.
  if (!good || ::rename(tmpl.c_str(), target.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    throw CloudSettingsError("cannot write " + target.string());
  }
}

// The password of a key file in locked memory; a line end at its end is
// not part of it. `own` asks that the file be this user's and closed to
// everyone else.
LockedBytes readKeyFile(const std::string& file, bool own) {
  // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting on a pipe
  // without a writer. The checks below use fstat on this descriptor, so they judge the very file
  // that is read.
  Fd f{::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) {
    if (errno == ENOENT) throw CloudSettingsError("no GST tool password is stored for you (run orv-admin gst-cloud)");
    throw CloudSettingsError("cannot open " + file + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw CloudSettingsError(file + " is not a regular file");
  if (own && st.st_uid != ::geteuid()) throw CloudSettingsError(file + " is not yours: store the password again");
  if (own && (st.st_mode & 0077)) throw CloudSettingsError(file + " may be read by others: store the password again");
  if (st.st_size <= 0) throw CloudSettingsError(file + " is empty");
  if (st.st_size > static_cast<off_t>(kMaxFileBytes)) throw CloudSettingsError(file + " is too long for a password");
  // The size is fixed here. Bytes added to the file later are not read, and if it has become
  // shorter, read returns 0 and `done` tells how much arrived.
  LockedBytes password(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < password.size()) {
    const ssize_t n = ::read(f.fd, password.data() + done, password.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CloudSettingsError("cannot read " + file);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file written with an editor ends in a line end.
  while (done > 0 && (password.data()[done - 1] == '\n' || password.data()[done - 1] == '\r')) --done;
  // With "abc\r\n" `done` goes from 5 to 3 and "abc" remains. A file of nothing but line ends
  // shrinks to 0 and is refused next.
  password.shrink(done);
  if (password.size() == 0) throw CloudSettingsError(file + " is empty");
  return password;
}

#ifdef ORV_HAVE_LIBSECRET
const SecretSchema* toolSchema() {
  // Storing and looking up must use this same schema and the same two attributes, or a stored
  // password is not found again. The entry with a null name ends the attribute list.
  static const SecretSchema schema = {.name = "org.orv.GstTool",
                                      .flags = SECRET_SCHEMA_NONE,
                                      .attributes = {{"tool", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                     {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      .reserved = 0,
                                      .reserved1 = nullptr,
                                      .reserved2 = nullptr,
                                      .reserved3 = nullptr,
                                      .reserved4 = nullptr,
                                      .reserved5 = nullptr,
                                      .reserved6 = nullptr,
                                      .reserved7 = nullptr};
  return &schema;
}

// True when the Secret Service took the password.
bool storeInService(const CloudSettings& s, std::string_view password) {
  // libsecret takes a C string, which a string_view need not be. The copy with its zero byte is
  // made in locked memory: 8 characters take 9 bytes.
  LockedBytes text(password.size() + 1);
  std::memcpy(text.data(), password.data(), password.size());
  text.data()[password.size()] = '\0';
  GError* error = nullptr;
  const std::string label = "ORV GST tool password (" + s.GST2AUSER + ")";
  const gboolean stored = secret_password_store_sync(toolSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                     text.data(), nullptr, &error, "tool", s.toolAddress.c_str(),
                                                     "user", s.GST2AUSER.c_str(), nullptr);
  // The error's text is dropped; the caller only needs false to go on to the file.
  if (error) g_error_free(error);
  return stored;
}

// The Secret Service's password, or an empty LockedBytes when it holds
// none or does not answer.
LockedBytes lookupInService(const CloudSettings& s) {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(toolSchema(), nullptr, &error, "tool", s.toolAddress.c_str(), "user",
                                             s.GST2AUSER.c_str(), nullptr);
  if (error) g_error_free(error);
  // A null result covers both a failed call and no match, and the caller then turns to the file.
  if (!found) return {};
  const std::size_t n = std::strlen(found);
  LockedBytes out(n);
  std::memcpy(out.data(), found, n);
  secret_password_free(found);  // wipes it
  return out;
}
#else
bool storeInService(const CloudSettings&, std::string_view) { return false; }
LockedBytes lookupInService(const CloudSettings&) { return {}; }
#endif

// Looks only for the file's presence; its content, owner and mode are checked when it is read.
bool stored(const CloudSettings& s) {
  if (secretServiceWanted() && lookupInService(s).size() > 0) return true;
  struct stat st {};
  return ::lstat(toolPasswordFile(s).c_str(), &st) == 0;
}

}  // namespace

fs::path userConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path is passed over like an unset one, since it would change with the working
  // directory.
  if (xdg && *xdg == '/') return fs::path(xdg) / "orv";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return fs::path(home) / ".config" / "orv";
  throw CloudSettingsError("neither XDG_CONFIG_HOME nor HOME names your folder: the GST tool password has no place");
}

fs::path toolPasswordFile(const CloudSettings& settings) {
  // sodium_init returns 1 when it has already run, so only a negative result is a failure and
  // repeated calls do no harm.
  if (sodium_init() < 0) throw CloudSettingsError("the secret memory library cannot start");
  // The line feed keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would give the
  // same key.
  const std::string key = settings.toolAddress + "\n" + settings.GST2AUSER;
  unsigned char digest[8];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
  return userConfigFolder() / ("gsttool-" + hex(digest, sizeof digest) + ".key");
}

bool secretServiceWanted() {
#ifdef ORV_HAVE_LIBSECRET
  const char* store = std::getenv("ORV_SECRET_STORE");
  // Only the exact text "file" turns the service off; with another value the session bus decides.
  if (store && std::string_view(store) == "file") return false;
  // Without a session bus libsecret would try to start one.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
#else
  return false;
#endif
}

std::string storeToolPassword(const CloudSettings& settings, std::string_view password) {
  // Comes before either store is touched, so a password it throws on changes nothing.
  checkGstToolPassword(password);
  const fs::path file = toolPasswordFile(settings);
  if (secretServiceWanted() && storeInService(settings, password)) {
    // No second, plainer copy stays behind.
    ::unlink(file.c_str());
    return "the desktop's Secret Service";
  }
  // Must come before the write, because the temporary file is created in this folder.
  ownFolder();
  writeOwnFile(file, password);
  return file.string();
}

LockedBytes readToolPassword(const CloudSettings& settings) {
  if (secretServiceWanted()) {
    LockedBytes found = lookupInService(settings);
    if (found.size() > 0) return found;
  }
  // Also reached when the service is wanted but gave nothing, so a password stored in the file
  // earlier is still found.
  return readKeyFile(toolPasswordFile(settings).string(), true);
}

std::string moveOldKeyFile(const CloudSettings& settings) {
  const std::string& old = settings.oldKeyFile;
  struct stat st {};
  // Also the normal case once the move is done: no old file, no note.
  if (old.empty() || ::lstat(old.c_str(), &st) != 0) return {};
  std::string note;
  if (!stored(settings)) {
    // `own` is false because the old file was shared, so its owner and mode are not held against
    // it. If reading or storing throws, the old file is still in place.
    const LockedBytes password = readKeyFile(old, false);
    const std::string place = storeToolPassword(settings, password.view());
    note = "The GST tool password was moved from " + old + " into " + place + "; " + old + " is removed.";
  } else {
    note = "Your own GST tool password is kept; the installation's old " + old + " is removed.";
  }
  // When only the removal fails, the password is already stored. The next call then takes the
  // other branch and just tries to remove the file again.
  if (::unlink(old.c_str()) != 0)
    throw CloudSettingsError("cannot remove " + old + ": " + std::strerror(errno) + " (it holds the GST tool password)");
  return note;
}

}  // namespace orv::programs::gst
