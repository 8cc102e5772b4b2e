#pragma once
// Where the GST cloud exchanges find what they send: the installation's
// settings in orv.ini (the two base addresses and the GST tool's user) and
// the company's ids in its settings table. The GST tool's password is the
// user's own, kept outside the installation (secret_store.h).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::programs::gst {

// A refused setting or an unreadable store; the message says why and never
// holds the password.
class CloudSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The installation's settings of the service, as orv.ini holds them under
// the keys gstcloud, gsttool and gst2auser.
struct CloudSettings {
  std::string cloudAddress;  // taxpayer search, GSTR-1, e-way bills
  std::string toolAddress;   // GSTR-2A
  std::string GST2AUSER;     // user name at the GST tool
  // Where installations once kept the GST tool's password for their whole
  // group (gstcloud.key): moved into the user's store at first use.
  std::string oldKeyFile;
};

// The company's ids at the service: ORVALTID and CGSTIN of its settings.
struct CompanyIds {
  std::string ORVALTID;
  std::string CGSTIN;
};

// The old key file of the installation folder `dir`: dir/gstcloud.key.
std::string oldGstToolKeyFile(const std::string& dir);

// The settings of the installation `dir` (empty texts for keys orv.ini
// lacks); oldKeyFile is oldGstToolKeyFile(dir). Addresses are checked when used.
CloudSettings readCloudSettings(const std::string& dir);

// Throws CloudSettingsError saying why the settings cannot be saved: an
// address that serviceAddressProblem refuses, a user name that is empty or
// holds a control character.
void checkCloudSettings(const CloudSettings& settings);

// Checks and writes the three settings into dir/orv.ini, keeping its other
// lines (an earlier line of the same key is replaced). Refuses an address
// that serviceAddressProblem refuses and a user name that is empty or holds
// a control character. Throws CloudSettingsError; nothing is written then.
void saveCloudSettings(const std::string& dir, const CloudSettings& settings);

// Throws CloudSettingsError when a password cannot be stored: an empty
// one, one longer than 256 bytes or one holding a control character. The
// message never holds it.
void checkGstToolPassword(std::string_view password);

// Bytes in memory locked against swapping (libsodium's guarded allocation),
// wiped when freed. Move-only.
class LockedBytes {
 public:
  LockedBytes() = default;
  // Throws std::bad_alloc when the memory cannot be had.
  explicit LockedBytes(std::size_t size);
  ~LockedBytes();
  LockedBytes(LockedBytes&& other) noexcept;
  LockedBytes& operator=(LockedBytes&& other) noexcept;
  LockedBytes(const LockedBytes&) = delete;
  LockedBytes& operator=(const LockedBytes&) = delete;

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // Keeps the first `size` bytes (no more than held); the rest is wiped.
  void shrink(std::size_t size);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};


// The ids of company `compcode` of the installation `dir`, from the settings
// of its latest company-year. An empty code means the one company the
// installation lists (refused when it lists several). Throws
// CloudSettingsError for a company the list does not hold.
CompanyIds companyCloudIds(const std::string& dir, const std::string& compcode);

}  // namespace orv::programs::gst
