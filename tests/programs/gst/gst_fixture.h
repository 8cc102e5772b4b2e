#pragma once
// A GST cloud service stand-in on the loopback test server, the libcurl
// transport aimed at it, and the installation settings that point to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "programs/gst/curl_transport.h"
#include "programs/gst/gst_cloud.h"
#include "programs/gst/secret_store.h"
#include "support/gst_test_service.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace orv::programs::gst {

class GstCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The password goes to a file of the test's own folder, whatever
    // keyring the machine runs.
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("ORV_SECRET_STORE", "file", 1);
    service.search["27AAPFU0939F1ZV"] =
        "DATA=Partnership,01/07/2017,Active,Pune,Regular,UNIQUE TRADERS,,27AAPFU0939F1ZV";
    server = std::make_unique<orv::testing::TestHttpServer>(service.handler());
    settings.cloudAddress = server->base();
    settings.toolAddress = server->base();
    settings.GST2AUSER = service.toolUser;
    settings.oldKeyFile = oldGstToolKeyFile(dir.str());
    company.ORVALTID = "ALT123";
    company.CGSTIN = "27AAPFU0939F1ZV";
  }

  GstCloud cloud(ExchangeLimits limits = defaultExchangeLimits()) {
    return GstCloud(transport, settings, company, limits);
  }

  // A file of the test's folder holding `bytes`; its full path.
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  orv::testing::TempDir dir{"orv_gst"};
  orv::testing::FakeGstService service;
  std::unique_ptr<orv::testing::TestHttpServer> server;
  CurlTransport transport;
  CloudSettings settings;
  CompanyIds company;
};

}  // namespace orv::programs::gst
