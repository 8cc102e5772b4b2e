#pragma once
// A stand-in for the GST cloud service on the test server: it answers the
// taxpayer search from a table of GSTINs and reads the three uploads as the
// service lays its form out (leniently: a delimiter before the first part or
// a closing one would be read too). Any "METHOD /path" can be told to answer
// otherwise (a status, a drop, a stall).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/http_test_server.h"

namespace orv::testing {

inline std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of a form body or query ("a=1&b=2", lines of it joined by CR LF
// as the search sends them).
inline std::map<std::string, std::string> readFormFields(std::string_view text) {
  std::map<std::string, std::string> fields;
  std::size_t from = 0;
  while (from <= text.size()) {
    auto amp = text.find('&', from);
    std::string_view pair = text.substr(from, amp == std::string_view::npos ? std::string_view::npos : amp - from);
    while (!pair.empty() && (pair.back() == '\r' || pair.back() == '\n')) pair.remove_suffix(1);
    while (!pair.empty() && (pair.front() == '\r' || pair.front() == '\n')) pair.remove_prefix(1);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      fields[percentDecode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    from = amp + 1;
  }
  return fields;
}

struct FormPart {
  std::string name;
  std::string filename;
  bool hasFilename = false;
  std::string contentType;
  std::string value;
};

inline std::string quoted(std::string_view head, std::string_view key) {
  const auto at = head.find(key);
  if (at == std::string_view::npos) return {};
  const auto from = at + key.size();
  const auto end = head.find('"', from);
  return std::string(head.substr(from, end - from));
}

// The parts of a multipart body with `boundary`: each part followed by the
// delimiter line CR LF "--" boundary CR LF.
inline std::vector<FormPart> readFormParts(std::string_view body, std::string_view boundary) {
  const std::string delimiter = "\r\n--" + std::string(boundary) + "\r\n";
  const std::string opening = "--" + std::string(boundary) + "\r\n";
  if (body.substr(0, opening.size()) == opening) body.remove_prefix(opening.size());
  std::vector<FormPart> parts;
  while (!body.empty()) {
    auto end = body.find(delimiter);
    std::string_view part = body.substr(0, end);
    const auto headEnd = part.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) break;
    const std::string_view head = part.substr(0, headEnd);
    FormPart p;
    p.name = quoted(head, "name=\"");
    p.hasFilename = head.find("filename=\"") != std::string_view::npos;
    p.filename = quoted(head, "filename=\"");
    if (const auto ct = head.find("Content-Type: "); ct != std::string_view::npos)
      p.contentType = std::string(head.substr(ct + 14, head.find("\r\n", ct) - ct - 14));
    p.value = std::string(part.substr(headEnd + 4));
    parts.push_back(std::move(p));
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + delimiter.size());
  }
  return parts;
}

inline const FormPart* findPart(const std::vector<FormPart>& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

class FakeGstService {
 public:
  // GSTIN -> the search reply for it; a GSTIN not listed gets
  // "DATA=ERROR:GSTIN NOT FOUND".
  std::map<std::string, std::string> search;
  std::string toolUser = "tooluser";
  std::string toolPassword = "kqzvw";

  // "POST /gst_searchtaxpayer" answers `reply` instead.
  void answer(const std::string& methodAndPath, ServerReply reply) {
    std::lock_guard lock(mutex_);
    overrides_[methodAndPath] = std::move(reply);
  }

  TestHttpServer::Handler handler() {
    return [this](const RecordedRequest& r) { return reply(r); };
  }

 private:
  ServerReply reply(const RecordedRequest& r) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = overrides_.find(r.method + " " + r.path()); it != overrides_.end()) return it->second;
    }
    if (r.path() == "/gst_searchtaxpayer") {
      const auto fields = readFormFields(r.method == "GET" ? std::string_view(r.query()) : std::string_view(r.body));
      const auto g = fields.find("SEARCH_TAXPAYER");
      if (g == fields.end()) return ServerReply::text("NO GSTIN GIVEN", 400);
      const auto hit = search.find(g->second);
      return ServerReply::text(hit == search.end() ? "DATA=ERROR:GSTIN NOT FOUND" : hit->second);
    }
    const std::string type = r.header("Content-Type");
    const auto b = type.find("boundary=");
    if (b == std::string::npos) return ServerReply::text("NOT A FORM", 400);
    const auto parts = readFormParts(r.body, type.substr(b + 9));
    const FormPart* file = nullptr;
    for (const auto& p : parts)
      if (p.hasFilename) file = &p;
    if (!file) return ServerReply::text("NO FILE", 400);
    if (r.path() == "/gst_tool/gstr_2A/gstr_2A_dsk/read_Gstr2A") {
      const FormPart* user = findPart(parts, "username");
      const FormPart* password = findPart(parts, "password");
      if (!user || !password || user->value != toolUser || password->value != toolPassword)
        return ServerReply::text("LOGIN FAILED", 401);
      return ServerReply::text("READ " + std::to_string(file->value.size()) + " BYTES");
    }
    if (r.path() == "/gstr1_orvfile_desktop_save" || r.path() == "/genrate_ewb_desktop") {
      const FormPart* ualt = findPart(parts, "ualt_code");
      return ServerReply::text("SAVED " + std::to_string(file->value.size()) + " BYTES FOR " +
                               (ualt ? ualt->value : std::string("?")));
    }
    return ServerReply::text("NOT FOUND", 404);
  }

  std::mutex mutex_;
  std::map<std::string, ServerReply> overrides_;
};

}  // namespace orv::testing
