// orv-admin: the installation tool. Makes installation folders, company-years,
// users, rights and settings, which the desktop program only reads, and can
// fill a demo installation.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/installation.h"
#include "data/launchers.h"
#include "engine/error.h"
#include "engine/file_mode.h"
#include "programs/accounts/demo_cash_book.h"
#include "programs/demo_year.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/inv/posting_check.h"
#include "programs/stock/stock_demo.h"
#include "programs/vat/vat_demo.h"
#include "programs/stock/stock_year.h"
#include "lib/date.h"
#include "programs/gst/cloud_settings.h"
#include "programs/gst/curl_transport.h"
#include "programs/gst/gst_cloud.h"
#include "programs/gst/secret_store.h"

namespace {

// Printed exactly as it stands by --help. The option names and argument counts here are repeated
// by hand in the parse and expectPositional calls of run, so a change to a command has to be made
// in both places. The text ends at the first closing bracket followed by a double quote, so that
// pair cannot appear inside it.
const char* kUsage = R"(usage: orv-admin COMMAND ARGUMENTS

Commands:
  init DIR [--group GROUP]
      Creates (or completes) the installation folder DIR: controls, emptydata,
      formats, tempdata, excel, graphics, progdata, the structure catalogue
      smdata.str, the company-year list, the default chart of schedules and the
      states list. Existing files are kept. The installation is shared with
      GROUP (default: your own group): every folder gets mode 2770 and every
      file 0660, so the group's users may work in it and nobody else may read
      or change anything. Add each seat's user to GROUP. Writes a desktop
      launcher for each menu group into DIR/launchers/ (inventory, masters,
      accounts, utilities, shares and insurance: `orv DIR --menu N`); copy
      them into ~/.local/share/applications/ to list them in the desktop's
      menu.

  add-year DIR --name NAME --code CODE --from DD/MM/YYYY --to DD/MM/YYYY
           --data FOLDER [--user CODE] [--branch 000000] [--allow-outside]
           [--group GROUP]
      Lists a company-year in DIR's controls/actyears.dbf and creates its data
      FOLDER (relative to DIR unless absolute) with every table. FOLDER may not
      hold a ".." step, and an absolute FOLDER must lie inside DIR unless
      --allow-outside is given (which also lets the program open such
      folders: it writes "allowoutside=1" into DIR/orv.ini). The year's folder
      and files are shared as init shares the installation, with GROUP or
      the installation folder's group.

  user DATA CODE USER [--name NAME] [--password-stdin | --no-password]
      Adds or changes user USER of company CODE whose data folder is DATA.
      With --password-stdin the password is read from the first line of
      standard input (its line end, "\n" or "\r\n", is not part of it; from a
      terminal it is asked for without echo) and stored only as a salted
      hash; --no-password removes a stored one.

  grant DATA CODE USER MENUID LEVEL
      Gives USER a rights row for MENUID ("all" for every menu item) at LEVEL:
      1 all, 2 none, 3 add, 4 edit, 5 view, 6 add and edit. The grant replaces
      USER's earlier rights on MENUID, so level 2 takes a right back.

  rights DATA CODE USER
      Lists USER's effective rights: each menu id with its caption and the
      levels its rows give.

  codepage DIR [PAGE]
      Shows, or sets to PAGE (437, 850, 852, 866, 1250, 1251, 1252 ...), the
      legacy code page of the installation DIR: the one the tables of other
      programs are read and written in when they name none (no code-page mark
      and no .cpg file). The default is 437, the DOS page such data comes from.

  set DATA CODE KEY VALUE
      Sets the company's setting KEY (yes/no as Y or N, dates as DD/MM/YYYY).

  demo [--ledger-rows N | --line-rows N | --cash-rows N --journal-lines N | --vat | --vat-bills N |
        --busstype 5|4] [--trade medical|vehicles] DIR
      Builds a demo installation in DIR with one company-year ("DEMO TRADERS",
      code DT, the current financial year), user ADMIN with every right and no
      password, schedules, books, accounts, tax categories and products.
      --ledger-rows N adds N ledger rows over 2,000 accounts, for
      benchmarks: nine tenths sales invoices, one tenth cash receipts, the
      parties settling bill by bill (each invoice's bill row and each
      receipt's settlements in the outstanding table). --line-rows N adds instead N purchase, sales
      and challan lines over 2,000 products and three branches (three in ten
      products kept per serial, with a serial row per line), for the stock
      benchmarks; its running stock is left at zero for the rebuild.
      --cash-rows N adds N cash and bank book rows (a third in the bank
      book) with their ledger rows, and --journal-lines N that many
      journal lines in balanced pairs, for the book and day book benchmarks.
      --vat builds instead a VAT-era installation (2016-17, GST off): VAT
      tax categories, VAT books, dealers with and without a TIN, a supplier
      outside the state and the first month's bills saved and posted.
      --vat-bills N writes instead N VAT sales bills over that year straight
      into the header and summary tables, for the VAT benchmark.
      --busstype 5 builds the demo as a service centre, --busstype 4 as an
      automobile dealer: a parts sales and a parts purchase book (book type
      5), parts with item numbers and price rows, and parts bills and
      invoices saved through the parts line entry (a rate sold below its
      price is kept in the rate change log).
      --trade medical makes the company a medical trader (business type 3)
      and returns the tablet of its medical books on notes by batch: part
      of the sale with free goods from its buyer, some of another batch to
      its supplier, each batch's stock moving with its line.
      --trade vehicles makes the company a vehicle dealer (business type 4,
      division 2) and takes back on a party note a bike the demo sold by its
      chassis, through the vehicle return line: the chassis is in stock again.

  check DIR [--repost]
      Opens each company-year of the installation DIR (undoing first any
      unit of work a killed seat left half done) and lists every sales
      invoice and purchase bill whose header amounts are not those its lines
      give or whose ledger rows are not those its header gives. With
      --repost the listed documents are totalled and posted again, each as
      one unit of work. Exits 1 when something is listed and not mended.

  stock-check DIR [--date DD/MM/YYYY]
      Opens each company-year of the installation DIR and counts its stock
      again from the document lines and serial rows (those dated on or before
      --date; all of them by default, as the running stock counts them), then
      lists every figure of the running stock (product, serial, branch, pack
      and pack-in-branch stock) that differs from the count, and the rows the
      count could not convert. Writes nothing. Exits 1 when a figure differs.

  stock-rebuild DIR [--date DD/MM/YYYY]
      The same count, written into the running stock of each company-year as
      one unit of work, the line and stock tables locked for the run; then
      checked again. Exits 1 when a figure still differs.

  gst-cloud DIR --cloud URL --tool URL --user NAME [--password-stdin]
      Sets the GST cloud service of the installation DIR: the service's base
      address URL (taxpayer search, GSTR-1, e-way bills), the GST tool's base
      address (GSTR-2A) and the GST tool's user NAME, written into DIR/orv.ini.
      Addresses are https:// with a host and no user part (plain http only to
      127.0.0.1 or ::1). With --password-stdin the GST tool's password is read
      from the first line of standard input (from a terminal without echo)
      and stored for you, the user who runs the command: in the desktop's
      Secret Service when one runs, else in a file only you can read in
      $XDG_CONFIG_HOME/orv (default ~/.config/orv). It is never kept in the
      installation, and never shown. Each seat's user stores their own.
      An old DIR/gstcloud.key is moved into your store and removed.

  gst-search DIR GSTIN [--company CODE]
      Looks GSTIN up at the GST cloud service set for DIR, with the ORVALTID
      of company CODE (default: the one company DIR lists), and prints the
      taxpayer's eight particulars, or the service's message and a non-zero
      exit when there are none.

  gst-upload DIR gstr1|eway|gstr2a FILE [--company CODE]
      Sends FILE to the GST cloud service set for DIR: a GSTR-1 archive
      (gstr1), an e-way bill JSON file (eway, with the company's GSTIN) or a
      GSTR-2A archive to the GST tool (gstr2a, with your stored password),
      and prints the service's reply. A reply whose status is not 2xx, or no
      reply, is a failure: its status and text are shown and the exit is 1.

  --help
      Shows this text.
)";

// Marks a mistake in the command line itself. main answers it with exit status 2 and a pointer to
// --help, while other exceptions end with status 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits "--key value" options from positional arguments.
struct Arguments {
  // In the order given, wherever the options stood between them. The first one has already been
  // through canonicalDir.
  std::vector<std::string> positional;
  // Keyed by the option with its dashes, such as "--name". An option given twice keeps its last
  // value.
  std::map<std::string, std::string> options;
  // Options without a value, dashes included; a command tests for one with std::find.
  std::vector<std::string> flags;
};

// Every command's first argument is a folder (the installation or a data
// folder): made absolute with its links resolved, so that everything the
// command opens and the units it runs name the folder by one path.
std::string canonicalDir(const std::string& given) {
  // An empty argument is handed on unchanged for the command to judge.
  if (given.empty()) return given;
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and keeps the rest as text, so a
  // folder that is still to be created, as for init, can be named too.
  std::filesystem::path dir = std::filesystem::weakly_canonical(std::filesystem::absolute(given, ec), ec);
  if (ec) throw UsageError("cannot find the folder " + given + ": " + ec.message());
  // Trailing slashes are dropped so that "/srv/demo/" and "/srv/demo" end as the same text. The
  // size test keeps the root folder "/" from becoming empty.
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Sorts the arguments from index `from` on into the three groups. Commands pass 2, past the
// program name and the command. An option has to be named in `valued` or `flags`, otherwise the
// command line is refused, so a mistyped option cannot slip through as a folder or a name.
Arguments parse(int argc, char** argv, int from, const std::vector<std::string>& valued,
                const std::vector<std::string>& flags) {
  Arguments args;
  for (int i = from; i < argc; ++i) {
    std::string a = argv[i];
    // rfind with position 0 tests only the start of the text. An argument with a single dash, such
    // as "-1", therefore counts as positional.
    if (a.rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
        args.flags.push_back(a);
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // dashes; only the end of the command line counts as a missing value.
        if (i + 1 >= argc) throw UsageError(a + " needs a value");
        args.options[a] = argv[++i];
      } else {
        throw UsageError("unknown option " + a);
      }
    } else {
      // Only the first positional argument is a folder to resolve. Later ones, such as a company
      // code, a menu id or the FILE of gst-upload, stay as typed.
      args.positional.push_back(args.positional.empty() ? canonicalDir(a) : a);
    }
  }
  return args;
}

// Too many arguments are refused as well as too few. Commands index `positional` directly after
// this call, so it has to come before the first such access.
void expectPositional(const Arguments& args, size_t count, const std::string& command) {
  if (args.positional.size() != count)
    throw UsageError(command + " takes " + std::to_string(count) + " arguments, " +
                     std::to_string(args.positional.size()) + " given");
}

// Refuses only an option that is absent: one given with an empty value passes and returns the
// empty text.
std::string required(const Arguments& args, const std::string& option) {
  auto it = args.options.find(option);
  if (it == args.options.end()) throw UsageError("missing " + option);
  return it->second;
}

// dd/mm/yyyy -> yyyymmdd (checked by the installation functions).
std::string storedDate(const std::string& shown, const std::string& option) {
  // Tests only the length and the two slashes, not that the rest are digits or that the day
  // exists.
  if (shown.size() != 10 || shown[2] != '/' || shown[5] != '/')
    throw UsageError(option + " takes a date as DD/MM/YYYY, not '" + shown + "'");
  // Reorders by position: "30/09/2026" has its year at 6, month at 3 and day at 0, and becomes
  // "20260930". Dates in this form sort as plain text.
  return shown.substr(6, 4) + shown.substr(3, 2) + shown.substr(0, 2);
}

// The first line of standard input without its line end. From a terminal
// the password is asked for with echo off, and echo is put back after.
std::optional<std::string> readPasswordLine() {
  // Piped input skips the prompt and the terminal settings and is simply read.
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  termios saved{};
  // Set only when the terminal really took the new settings, so that the restore below runs only
  // when there is something to put back.
  bool echoOff = false;
  if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // With echo off the user's Enter would not show either; ECHONL still echoes the line end, so
    // later output starts on a line of its own.
    quiet.c_lflag |= ECHONL;
    // Echo goes off before the prompt shows, so nothing typed after it is
    // ever shown.
    echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    // The prompt goes to standard error, which keeps it out of standard output when that is
    // redirected.
    std::cerr << "Password: " << std::flush;
  }
  std::string line;
  // Fails only when the input ends before a single character is read. An empty line still counts
  // as read, and so does a last line without a line end.
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  // Put back before the early return below, so the terminal echoes again even when nothing could
  // be read.
  if (echoOff) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // No value means there was no line at all, which the callers report differently from an empty
  // password.
  if (!got) return std::nullopt;
  // A line piped from a file written on Windows ends in "\r\n".
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// A reply of the service shown on the terminal: outside input, so control
// characters are shown as "?" and a long reply is cut.
std::string shownReply(std::string_view text) {
  std::string out;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there, and
  // each byte of an accented or Indian letter would turn into "?". Line feeds are kept, while tabs
  // and escape characters are replaced.
  for (char c : text.substr(0, 300)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) && c != '\n' ? '?' : c;
  // The limit counts bytes: a reply of 301 bytes is shown as its first 300 and three dots.
  if (text.size() > 300) out += "...";
  return out;
}

// Runs in a fixed order: check the settings, read and check the password, write orv.ini, store the
// password, then deal with the old key file. Keep the checks ahead of saveCloudSettings, so that a
// refused address or password leaves the installation's settings as they were.
int gstCloud(const Arguments& args) {
  namespace gst = orv::programs::gst;
  gst::CloudSettings settings;
  settings.cloudAddress = required(args, "--cloud");
  settings.toolAddress = required(args, "--tool");
  settings.GST2AUSER = required(args, "--user");
  const std::string& dir = args.positional[0];
  const bool withPassword = std::find(args.flags.begin(), args.flags.end(), "--password-stdin") != args.flags.end();
  // Everything is checked before the password is asked for or anything written.
  gst::checkCloudSettings(settings);
  // Stays without a value when --password-stdin is not given; the steps for the password below are
  // then skipped and only the addresses and user name are saved.
  std::optional<std::string> password;
  if (withPassword) {
    password = readPasswordLine();
    if (!password) throw UsageError("no password on standard input");
  }
  // Overwrites the password with zeros when the function is left, by a return or by an exception
  // from one of the calls below. It holds a reference and is declared after `password`, so it is
  // destroyed first, while the text still exists. sodium_memzero is used because a compiler may
  // drop a plain memset on memory that is about to be freed.
  struct Wipe {
    std::optional<std::string>& p;
    ~Wipe() {
      if (p && !p->empty()) sodium_memzero(p->data(), p->size());
    }
  } wipe{password};
  if (password) gst::checkGstToolPassword(*password);
  gst::saveCloudSettings(dir, settings);
  std::cout << "GST cloud settings saved in " << (std::filesystem::path(dir) / "orv.ini").string() << "\n";
  // Read back from the folder, so the password is stored against the settings as later commands
  // will read them.
  const gst::CloudSettings saved = gst::readCloudSettings(dir);
  if (password) {
    std::cout << "GST tool password stored in " << gst::storeToolPassword(saved, *password) << "\n";
  }
  // An installation's old key file goes after the user's own is stored,
  // so a password given here wins over it.
  if (const std::string note = gst::moveOldKeyFile(saved); !note.empty()) std::cout << note << "\n";
  return 0;
}

// The service's reply shown to the user: a failure's status and text on
// standard error (exit 1), a success's text on standard output.
int shownOutcome(const orv::programs::gst::CloudReply& reply, const std::string& what) {
  // The note is shown whatever the outcome, because it is printed before the reply is judged.
  if (!reply.note.empty()) std::cout << reply.note << "\n";
  // Without a sent request there is no status or body to show, only the error text, so this test
  // comes before the one on the status.
  if (!reply.sent) {
    std::cerr << "orv-admin: " << what << " failed: " << reply.error << "\n";
    return 1;
  }
  if (!reply.ok()) {
    std::cerr << "orv-admin: " << what << " failed: the GST cloud service answered with status " << reply.status
              << ": " << shownReply(reply.body) << "\n";
    return 1;
  }
  std::cout << shownReply(reply.body) << "\n";
  return 0;
}

// Checks the kind of file and the address for it before the transport is made, so a mistyped kind
// or an installation without the service fails before anything is sent.
int gstUpload(const Arguments& args) {
  namespace gst = orv::programs::gst;
  const std::string& dir = args.positional[0];
  const std::string& kind = args.positional[1];
  const std::string& file = args.positional[2];
  if (kind != "gstr1" && kind != "eway" && kind != "gstr2a")
    throw UsageError("gst-upload sends gstr1, eway or gstr2a, not '" + kind + "'");
  const gst::CloudSettings settings = gst::readCloudSettings(dir);
  // The two addresses are set separately: gstr2a needs the tool's, gstr1 and eway the cloud's.
  // Only the one this upload uses has to be filled.
  if ((kind == "gstr2a" ? settings.toolAddress : settings.cloudAddress).empty())
    throw orv::data::InstallError("no GST cloud service is set for " + dir + " (set one with gst-cloud)");
  // The GSTR-2A upload carries no company id.
  const gst::CompanyIds ids =
      kind == "gstr2a" ? gst::CompanyIds{}
                       : gst::companyCloudIds(dir, args.options.count("--company") ? args.options.at("--company") : std::string());
  gst::CurlTransport transport;
  gst::GstCloud cloud(transport, settings, ids);
  if (kind == "gstr1") return shownOutcome(cloud.sendGstr1file(file), "the GSTR-1 upload");
  if (kind == "eway") return shownOutcome(cloud.sendEwayJson(file), "the e-way bill upload");
  // Only gstr2a can reach this line, since other kinds were refused at the top. A new kind has to
  // be added both to that test and here.
  return shownOutcome(cloud.sendGst2Afile(file), "the GSTR-2A upload");
}

// The search can fail in three ways, tested in turn: the request was not sent, the service
// answered with a failure status, or it answered well but without a taxpayer. Each one ends with
// exit status 1 and its own message.
int gstSearch(const Arguments& args) {
  namespace gst = orv::programs::gst;
  const std::string& dir = args.positional[0];
  const std::string& gstin = args.positional[1];
  const gst::CloudSettings settings = gst::readCloudSettings(dir);
  if (settings.cloudAddress.empty())
    throw orv::data::InstallError("no GST cloud service is set for " + dir + " (set one with gst-cloud)");
  // An empty company code stands for no --company option; companyCloudIds then has to find the
  // company by itself.
  const gst::CompanyIds ids =
      gst::companyCloudIds(dir, args.options.count("--company") ? args.options.at("--company") : std::string());
  if (const std::string note = gst::moveOldKeyFile(settings); !note.empty()) std::cout << note << "\n";
  gst::CurlTransport transport;
  gst::GstCloud cloud(transport, settings, ids);
  const gst::CloudReply reply = cloud.SearchGSTIN(gstin);
  if (!reply.sent) {
    std::cerr << "orv-admin: the taxpayer search failed: " << reply.error << "\n";
    return 1;
  }
  if (!reply.ok()) {
    std::cerr << "orv-admin: the GST cloud service answered with status " << reply.status << ": "
              << shownReply(reply.body) << "\n";
    return 1;
  }
  gst::TaxpayerParticulars p;
  const std::string result = gst::GSTSrchReturn(reply.body, &p);
  // A good status is not enough. The particulars are printed only when the result begins with
  // "OK:#"; otherwise the result is the message to show.
  if (result.rfind("OK:#", 0) != 0) {
    std::cerr << "orv-admin: the GST cloud service says: " << shownReply(result) << "\n";
    return 1;
  }
  // The table holds pointers into `p`, so `p` has to outlive it. The order here is the order on
  // the screen.
  const std::pair<const char*, const std::string*> lines[] = {
      {"Constitution of business", &p.consbuss1}, {"Registration date", &p.regdate1},
      {"Status", &p.status1},                     {"State jurisdiction", &p.stjud1},
      {"Taxpayer type", &p.taxtype1},             {"Legal name", &p.legalname1},
      {"Cancellation date", &p.candate1},         {"GSTIN", &p.gstin1}};
  // These values came from the service too, so each goes through shownReply like a whole reply.
  for (const auto& [label, value] : lines) std::cout << label << ": " << shownReply(*value) << "\n";
  return 0;
}

// The desktop launchers of the installation, one a menu group, starting the
// desktop program that stands beside this tool.
void writeMenuLaunchers(const std::string& dir) {
  std::error_code ec;
  // On Linux this link names the running executable itself, whatever the current folder or the way
  // the tool was started. A tool at /opt/orv/orv-admin gives launchers that start /opt/orv/orv.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;  // no launchers where the tool cannot find itself
  const auto files = orv::data::writeLaunchers(dir, self.parent_path() / "orv");
  // Takes the folder from the first launcher, so it relies on writeLaunchers returning at least
  // one.
  std::cout << files.size() << " desktop launchers (one a menu group) written in "
            << files.front().parent_path().string() << "\n";
}

// Finds the command by name and returns the exit status. Each branch parses the arguments with its
// own option lists, checks the count and then calls the function that does the work. Mistakes and
// failures leave as exceptions, which main turns into a message and a status.
int run(int argc, char** argv) {
  if (argc < 2) throw UsageError("no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "init") {
    auto args = parse(argc, argv, 2, {"--group"}, {});
    expectPositional(args, 1, command);
    // An empty group stands for no --group option.
    orv::data::initInstallation(args.positional[0], args.options.count("--group") ? args.options["--group"] : "");
    // Comes after initInstallation, because the launchers are written into the installation
    // folder.
    writeMenuLaunchers(args.positional[0]);
    std::cout << "Installation ready in " << args.positional[0] << "\n";
    return 0;
  }
  if (command == "add-year") {
    auto args = parse(argc, argv, 2, {"--name", "--code", "--from", "--to", "--data", "--user", "--branch", "--group"},
                      {"--allow-outside"});
    expectPositional(args, 1, command);
    // Fields whose option is not given keep the defaults of CompanyYear. The required options and
    // the shape of both dates are checked while this is filled, so a missing one stops the command
    // before addCompanyYear runs.
    orv::data::CompanyYear year;
    year.compname = required(args, "--name");
    year.firmcd = required(args, "--code");
    year.datestrt = storedDate(required(args, "--from"), "--from");
    year.dateend = storedDate(required(args, "--to"), "--to");
    year.datapath = required(args, "--data");
    if (args.options.count("--user")) year.ucode = args.options["--user"];
    if (args.options.count("--branch")) year.f_mbrnch = args.options["--branch"];
    if (args.options.count("--group")) year.group = args.options["--group"];
    year.allowOutside = std::find(args.flags.begin(), args.flags.end(), "--allow-outside") != args.flags.end();
    orv::data::addCompanyYear(args.positional[0], year);
    std::cout << "Company-year " << year.firmcd << " added\n";
    return 0;
  }
  if (command == "user") {
    auto args = parse(argc, argv, 2, {"--name"}, {"--password-stdin", "--no-password"});
    expectPositional(args, 3, command);
    bool fromStdin = std::find(args.flags.begin(), args.flags.end(), "--password-stdin") != args.flags.end();
    bool none = std::find(args.flags.begin(), args.flags.end(), "--no-password") != args.flags.end();
    if (fromStdin && none) throw UsageError("give either --password-stdin or --no-password");
    // Has three states: no value when neither password option is given, an empty text for
    // --no-password, and otherwise the new password.
    std::optional<std::string> password;
    if (fromStdin) {
      std::optional<std::string> line = readPasswordLine();
      if (!line) throw UsageError("no password on standard input");
      // An empty text is what --no-password passes on, so an empty line is refused here instead of
      // quietly removing the stored password.
      if (line->empty()) throw UsageError("the password on standard input is empty");
      password = std::move(*line);
    } else if (none) {
      password = std::string();
    }
    std::string name = args.options.count("--name") ? args.options["--name"] : "";
    orv::data::setUser(args.positional[0], args.positional[1], args.positional[2], name, password);
    std::cout << "User " << args.positional[2] << " saved\n";
    return 0;
  }
  if (command == "grant") {
    auto args = parse(argc, argv, 2, {}, {});
    expectPositional(args, 5, command);
    int level = 0;
    // stoi throws both for text that does not start with a number and for one too large for an
    // int; both end in the same usage message.
    try {
      level = std::stoi(args.positional[4]);
    } catch (...) {
      throw UsageError("the level must be a number 1 to 6");
    }
    orv::data::grantRights(args.positional[0], args.positional[1], args.positional[2], args.positional[3], level);
    std::cout << "Rights granted\n";
    return 0;
  }
  if (command == "rights") {
    auto args = parse(argc, argv, 2, {}, {});
    expectPositional(args, 3, command);
    auto rights = orv::data::userRights(args.positional[0], args.positional[1], args.positional[2]);
    if (rights.empty()) std::cout << "User " << args.positional[2] << " has no rights\n";
    for (const auto& r : rights) {
      std::string id = r.menuid;
      // Pads to 12 characters to line up the columns. Taking the larger size means a longer id is
      // never cut: it only pushes its own line to the right. The caption is treated the same way
      // with 32.
      id.resize(std::max<size_t>(id.size(), 12), ' ');
      std::string caption = r.caption;
      caption.resize(std::max<size_t>(caption.size(), 32), ' ');
      std::cout << id << caption << "  " << orv::data::levelsText(r.levels) << "\n";
    }
    return 0;
  }
  if (command == "codepage") {
    auto args = parse(argc, argv, 2, {}, {});
    // One argument shows the page and two set it; any other count falls through to
    // expectPositional and is refused there.
    if (args.positional.size() == 1) {
      std::cout << "Legacy code page: " << orv::data::legacyCodePageSetting(args.positional[0]) << "\n";
      return 0;
    }
    expectPositional(args, 2, command);
    // Prints the page that the call returns and not the argument as typed.
    const std::string page = orv::data::setLegacyCodePageSetting(args.positional[0], args.positional[1]);
    std::cout << "Legacy code page set to " << page << "\n";
    return 0;
  }
  if (command == "set") {
    auto args = parse(argc, argv, 2, {}, {});
    expectPositional(args, 4, command);
    orv::data::setCompanySetting(args.positional[0], args.positional[1], args.positional[2], args.positional[3]);
    // Names only the key; the value is not repeated on the screen.
    std::cout << "Setting " << args.positional[2] << " saved\n";
    return 0;
  }
  // The kinds of demo are tried in a fixed order: --vat-bills, --vat, cash and journal rows,
  // --line-rows, then --ledger-rows or the plain demo. The first that matches builds its data and
  // returns, so options meant for a later kind have no effect: --vat-bills 100 with --ledger-rows
  // 500 writes only the bills.
  if (command == "demo") {
    auto args = parse(argc, argv, 2, {"--ledger-rows", "--line-rows", "--cash-rows", "--journal-lines", "--vat-bills", "--busstype",
                                   "--trade"},
                      {"--vat"});
    expectPositional(args, 1, command);
    if (args.options.count("--vat-bills")) {
      const std::string n = args.options["--vat-bills"];
      // Only digits, and at most seven of them, so the stol below can neither throw nor overflow.
      // Signs, spaces and an empty value are refused.
      if (n.empty() || n.size() > 7 || n.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--vat-bills takes a number of bills, not '" + n + "'");
      const std::string dir = orv::data::demoFolder(args.positional[0]);
      orv::programs::vat::buildVatBills(dir, std::stol(n));
      std::cout << n << " VAT sales bills written\n";
      std::cout << "Demo installation ready in " << dir << "\n";
      return 0;
    }
    // The parts trade of the plain demo, checked before anything is written.
    int busstype = 0;
    if (args.options.count("--busstype")) {
      const std::string type = args.options["--busstype"];
      // Compared as text, so "05" is refused as well.
      if (type != "5" && type != "4") throw UsageError("--busstype takes 5 (service centre) or 4 (automobile), not '" + type + "'");
      busstype = std::stoi(type);
    }
    // The count test comes first because operator[] on a map adds an empty entry for a missing
    // key, which would make later count tests believe the option was given.
    const bool vehicleTrade = args.options.count("--trade") && args.options["--trade"] == "vehicles";
    const bool medicalTrade = args.options.count("--trade") && args.options["--trade"] == "medical";
    if (args.options.count("--trade") && !vehicleTrade && !medicalTrade)
      throw UsageError("--trade takes medical or vehicles, not '" + args.options["--trade"] + "'");
    // Vehicles go with --busstype 4 or with no --busstype at all.
    if (vehicleTrade && busstype == 5) throw UsageError("--trade vehicles is of business type 4, not 5");
    // The medical trade accepts no --busstype, not even 4, since it brings a type of its own.
    if (medicalTrade && busstype != 0)
      throw UsageError("--trade medical is of business type 3, not " + std::to_string(busstype));
    if (std::find(args.flags.begin(), args.flags.end(), "--vat") != args.flags.end()) {
      const std::string dir = orv::data::demoFolder(args.positional[0]);
      const auto vat = orv::programs::vat::buildVatDemo(dir);
      std::cout << vat.sales << " VAT sales bills and " << vat.purchases << " VAT purchase bills saved and posted\n";
      // The counts are printed first, then a refused line or a message makes the command fail.
      // What was built by then stays in the folder.
      if (vat.refusedLines != 0 || vat.messages != 0) {
        std::cerr << "orv-admin: " << vat.refusedLines << " line(s) refused, " << vat.messages << " message(s)"
                  << (vat.firstMessage.empty() ? "" : "; the first: " + vat.firstMessage) << "\n";
        return 1;
      }
      std::cout << "Demo installation ready in " << dir << "\n";
      return 0;
    }
    // Either option is enough to choose this kind; the one left out counts as zero rows.
    if (args.options.count("--cash-rows") || args.options.count("--journal-lines")) {
      auto count = [&](const char* option) {
        // Written 0L because the return statements of a lambda without a stated type must agree,
        // and stol returns long.
        if (!args.options.count(option)) return 0L;
        const std::string n = args.options[option];
        // Nine digits, at most 999,999,999, fit even a 32-bit long.
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
          throw UsageError(std::string(option) + " takes a number of rows, not '" + n + "'");
        return std::stol(n);
      };
      // Both numbers are checked before the folder is looked at, so a bad second number cannot
      // leave a half-made demo.
      const long cash = count("--cash-rows"), journal = count("--journal-lines");
      // Checked (empty, absolute) before anything is written.
      const std::string dir = orv::data::demoFolder(args.positional[0]);
      const auto demo = orv::programs::accounts::buildDemoCashBook(dir, cash, journal);
      std::cout << demo.cashRows << " cash book rows, " << demo.bankRows << " bank book rows and "
                << demo.journalLines << " journal lines\n";
      std::cout << "Demo installation ready in " << dir << "\n";
      return 0;
    }
    if (args.options.count("--line-rows")) {
      const std::string lines = args.options["--line-rows"];
      // The same rule as for the other row counts: digits only, at most nine, so stol cannot fail.
      if (lines.empty() || lines.size() > 9 || lines.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--line-rows takes a number of rows, not '" + lines + "'");
      const auto demo =
          orv::programs::stock::buildDemoLines(orv::data::demoFolder(args.positional[0]), std::stol(lines));
      std::cout << demo.lines << " line rows and " << demo.serialRows << " serial rows over " << demo.products
                << " products\n";
      std::cout << "Demo installation ready in " << orv::data::demoFolder(args.positional[0]) << "\n";
      return 0;
    }
    // Stays empty without --ledger-rows, which is how the plain demo is chosen below.
    std::string rows;
    if (args.options.count("--ledger-rows")) {
      rows = args.options["--ledger-rows"];
      if (rows.empty() || rows.size() > 9 || rows.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--ledger-rows takes a number of rows, not '" + rows + "'");
    }
    // Absolute and checked before anything is written; the company-year is
    // listed relative to the installation, which can then be moved.
    const std::string dir = orv::data::demoFolder(args.positional[0]);
    if (!rows.empty()) {
      const long n = std::stol(rows);
      // The receipts are a tenth rounded down and the sales take the remainder, so the two parts
      // add up to n: 1005 rows are split into 905 and 100.
      auto demo = orv::programs::accounts::buildDemoLedger(dir, n - n / 10, 2000, n / 10);
      std::cout << demo.rows << " ledger rows over " << demo.accounts << " accounts (" << demo.receiptRows
                << " of cash receipts), " << demo.outstandingRows << " outstanding rows\n";
    } else {
      orv::programs::DemoYearOptions options;
      options.busstype = busstype;
      options.vehicleTrade = vehicleTrade;
      options.medicalTrade = medicalTrade;
      // Writes its report to standard output as it goes. An empty result means success; otherwise
      // it is the reason to show, and neither the launchers nor the ready message follow.
      const std::string refusal = orv::programs::buildDemoYear(dir, options, std::cout);
      if (!refusal.empty()) {
        std::cerr << "orv-admin: " << refusal << "\n";
        return 1;
      }
    }
    // Reached by the ledger demo and the plain demo only; the other kinds have returned before
    // this.
    writeMenuLaunchers(dir);
    std::cout << "Demo installation ready in " << dir << "\n";
    return 0;
  }
  if (command == "check") {
    auto args = parse(argc, argv, 2, {}, {"--repost"});
    expectPositional(args, 1, command);
    const bool repost = std::find(args.flags.begin(), args.flags.end(), "--repost") != args.flags.end();
    const auto years = orv::programs::inv::installationYears(args.positional[0]);
    // Documents still wrong over the years checked so far. A year with 5 listed and 3 mended adds
    // 2, so the exit status is 0 only when everything listed was mended.
    int left = 0;
    for (const auto& year : years) {
      const auto report = orv::programs::inv::checkYear(args.positional[0], year, repost);
      for (const auto& m : report.mismatches)
        std::cout << year.label << ": " << m.headerTable << " " << m.book << " " << m.unq << " bill " << m.bn
                  << ": " << m.problem << "\n";
      if (repost && !report.mismatches.empty())
        std::cout << year.label << ": " << report.mended << " of " << report.mismatches.size()
                  << " documents reposted to agree\n";
      left += static_cast<int>(report.mismatches.size()) - report.mended;
      // Judged by what was found, not by what is left, so a year whose documents were all reposted
      // does not get this line.
      if (report.mismatches.empty()) std::cout << year.label << ": every document agrees with its rows\n";
    }
    return left > 0 ? 1 : 0;
  }
  // Both commands share one path and differ only in the `rebuild` flag given to yearStock, so the
  // report and the exit status follow the same rules.
  if (command == "stock-check" || command == "stock-rebuild") {
    auto args = parse(argc, argv, 2, {"--date"}, {});
    expectPositional(args, 1, command);
    // Stays empty without --date, which sets no limit on the documents counted.
    std::string date;
    if (args.options.count("--date")) {
      date = storedDate(args.options["--date"], "--date");
      // storedDate tests only the shape. Here the text is turned into a Date and back, and a date
      // that does not come back unchanged is refused before a year is opened.
      if (orv::Date::fromStored(date).stored() != date)
        throw UsageError("--date takes a date as DD/MM/YYYY, not '" + args.options["--date"] + "'");
    }
    const bool rebuild = command == "stock-rebuild";
    int left = 0;
    for (const auto& year : orv::programs::inv::installationYears(args.positional[0])) {
      const auto stock = orv::programs::stock::yearStock(args.positional[0], year, date, rebuild);
      // A refused year has no figures to report. It counts as one failure, so the exit status is
      // 1, and the remaining years are still handled.
      if (stock.rebuild.refused) {
        std::cerr << "orv-admin: " << year.label << ": the year's user " << year.ucode
                  << " has no right to rebuild the stock (menu id stkrpt)\n";
        ++left;
        continue;
      }
      if (rebuild)
        std::cout << year.label << ": " << stock.rebuild.rowsCounted << " document rows counted, "
                  << stock.rebuild.rowsWritten << " stock rows written\n";
      // Notes are only shown: they do not add to `left`, so a year with notes but no differences
      // still counts as agreeing.
      for (const auto& n : stock.notes) std::cout << year.label << ": " << n.table << " " << n.key << ": " << n.problem << "\n";
      // An empty running figure means there is no such stock row, so the word "missing" is printed
      // in place of a blank.
      for (const auto& d : stock.differences)
        std::cout << year.label << ": " << d.table << " " << d.row << " " << d.field << " is "
                  << (d.running.empty() ? "missing" : d.running) << ", counted " << d.counted << "\n";
      if (stock.differences.empty()) std::cout << year.label << ": the running stock agrees with the documents\n";
      // Counts figures, not products: one product that differs in two fields adds 2.
      left += static_cast<int>(stock.differences.size());
    }
    return left > 0 ? 1 : 0;
  }
  if (command == "gst-cloud") {
    auto args = parse(argc, argv, 2, {"--cloud", "--tool", "--user"}, {"--password-stdin"});
    expectPositional(args, 1, command);
    return gstCloud(args);
  }
  if (command == "gst-search") {
    auto args = parse(argc, argv, 2, {"--company"}, {});
    expectPositional(args, 2, command);
    return gstSearch(args);
  }
  if (command == "gst-upload") {
    auto args = parse(argc, argv, 2, {"--company"}, {});
    expectPositional(args, 3, command);
    return gstUpload(args);
  }
  // Reached only when no branch above knew the command, since each of them returns. The command
  // list in the usage text is kept separately.
  throw UsageError("unknown command '" + command + "'");
}

}  // namespace

// Prepares the process before a command can create or open a table, then runs it and turns
// exceptions into exit statuses: 2 for a command line that cannot be understood, 1 for a failure.
// Scripts can tell the two apart by these numbers.
int main(int argc, char** argv) {
  // Whatever the tool creates (tables, index files) is the installation
  // group's to read and write and no one else's.
  orv::engine::setFileCreationMask(007);
  // A damaged table is named, with why it is not written.
  orv::engine::setWarningHandler([](const std::string& line) { std::cerr << "orv-admin: warning: " << line << "\n"; });
  // UsageError derives from std::exception, so its handler has to stand before the general one;
  // placed after it, a mistyped command would end with status 1 and without the pointer to --help.
  try {
    return run(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "orv-admin: " << e.what() << "\n(see orv-admin --help)\n";
    return 2;
  } catch (const orv::data::InstallError& e) {
    std::cerr << "orv-admin: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "orv-admin: " << e.what() << "\n";
    return 1;
  }
}
