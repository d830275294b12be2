// Every scenario again on a throwaway PostgreSQL server: the demo database is
// made once (erp-db init URI, the scenarios' fixed day) and copied as a
// template for each scenario, then the script runs through erp-host --db URI
// and its transcript must equal the same NAME.expected as on the embedded
// database. Scenarios whose transcript differs on the server, and why, are
// listed in kServerDifferences below. The two-session pairs (sessions/) run
// on the server as well.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pg_server.h"

namespace fs = std::filesystem;

namespace {

// Scenario name -> why its transcript differs on the server (not run there).
// None today: the rule queries are ordered, and the editor returns to a saved
// rule by its id.
const std::map<std::string, std::string> kServerDifferences = {};

struct Shared {
  testpg::Server server;
  Shared() {
    testpg::CreateDatabase(server, "scenario_demo");
    const std::string cmd = "ERP_DEMO_DATE=2026-12-14 " + std::string(ERP_DB) + " init '" +
                            server.Uri("scenario_demo") + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("erp-db init on the server failed");
  }
};

Shared& Instance() {
  static Shared shared;
  return shared;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Scenarios() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(SCENARIO_DIR))
    if (e.path().extension() == ".script") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh copy of the demo database for one scenario.
std::string FreshDatabase(const std::string& name) {
  const std::string db = "scenario_" + name;
  PGconn* c = PQconnectdb(Instance().server.Uri("postgres").c_str());
  PQclear(PQexec(c, ("DROP DATABASE IF EXISTS " + db).c_str()));
  PGresult* r = PQexec(c, ("CREATE DATABASE " + db + " TEMPLATE scenario_demo").c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  const std::string why = PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot copy the demo database: " + why);
  return Instance().server.Uri(db);
}

class ServerScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerScenario, TranscriptIsTheSameAsOnTheEmbeddedDatabase) {
  const std::string name = GetParam();
  if (auto it = kServerDifferences.find(name); it != kServerDifferences.end()) GTEST_SKIP() << it->second;
  const fs::path dir = SCENARIO_DIR;
  const fs::path work = fs::path(WORK_DIR) / name;
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string uri = FreshDatabase(name);
  std::string extra;
  if (fs::exists(dir / (name + ".args"))) {
    std::ifstream args(dir / (name + ".args"));
    for (std::string line; std::getline(args, line);)
      if (!line.empty()) extra += " '" + line + "'";
  }
  const std::string cmd = "cd '" + work.string() + "' && QT_QPA_PLATFORM=offscreen " + ERP_HOST + " --db '" + uri +
                          "'" + extra + " --script '" + (dir / (name + ".script")).string() + "' 2>" +
                          (work / "stderr.txt").string();
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  const std::string expected = Read(dir / (name + ".expected"));
  if (out != expected) std::ofstream(work / "actual.txt") << out;
  EXPECT_EQ(out, expected) << "stderr: " << Read(work / "stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(All, ServerScenario, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return info.param; });

std::vector<std::string> SessionPairs() {
  std::vector<std::string> names;
  const std::string suffix = ".a.script";
  for (const auto& e : fs::directory_iterator(fs::path(SCENARIO_DIR) / "sessions")) {
    const std::string f = e.path().filename().string();
    if (f.size() > suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(f.substr(0, f.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Args(const fs::path& file) {
  std::string extra;
  if (!fs::exists(file)) return extra;
  std::ifstream args(file);
  for (std::string line; std::getline(args, line);)
    if (!line.empty()) extra += " '" + line + "'";
  return extra;
}

class ServerSessions : public ::testing::TestWithParam<std::string> {};

// Two sessions on one server database at the same time, taking turns
// through files, as run_sessions.cmake runs them on a file.
TEST_P(ServerSessions, TranscriptsAreTheSameAsOnTheEmbeddedDatabase) {
  const std::string name = GetParam();
  const fs::path pair = fs::path(SCENARIO_DIR) / "sessions" / name;
  const fs::path work = fs::path(WORK_DIR) / ("sessions_" + name);
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string uri = FreshDatabase("sessions_" + name);
  const std::string host = std::string("QT_QPA_PLATFORM=offscreen ") + ERP_HOST + " --db '" + uri + "'";
  const std::string cmd = "cd '" + work.string() + "' && (" + host + Args(pair.string() + ".a.args") +
                          " --script '" + pair.string() + ".a.script' > a.out 2> a.err & pid=$!; " + host +
                          Args(pair.string() + ".b.args") + " --script '" + pair.string() +
                          ".b.script' > b.out 2> b.err; wait $pid)";
  ASSERT_EQ(std::system(cmd.c_str()) == -1, false);
  for (const char* side : {"a", "b"}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(Read(work / (std::string(side) + ".out")), Read(pair.string() + "." + side + ".expected"))
        << "stderr: " << Read(work / (std::string(side) + ".err"));
  }
}

INSTANTIATE_TEST_SUITE_P(All, ServerSessions, ::testing::ValuesIn(SessionPairs()),
                         [](const auto& info) { return info.param; });

}  // namespace
