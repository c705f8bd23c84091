/*
 * Starts a server program as a child process, learns its two ports from the lines it prints, and
 * drives it through HTTP control requests. The constructor spawns the child and returns once both
 * ports are known; the control calls then build a JSON body or a query and go through control(),
 * which turns failures into exceptions. The fault helpers differ only in the fields they put in
 * the spec. stop() serves both the destructor and a failed start, and pid_ tells it whether there
 * is a child to end.
 */
#include "LocalWorld.h"

#include <fcntl.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Applied to each of the two announcement lines separately, so a slow start can take up to twice
// this long.
const int kStartTimeoutMs = 10000 * kTimeoutScale;
const int kStopTimeoutMs = 5000 * kTimeoutScale;

// Reads one line from fd within the time-out; "" on time-out or end of file.
std::string readLine(int fd, int timeoutMs) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    // The time left is worked out again on each pass, so a child that trickles bytes cannot
    // stretch the limit.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    if (left <= 0) return "";
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char c = 0;
    // One byte per read leaves the following line in the pipe; a larger read would swallow the
    // start of the game server's line.
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) return "";
    if (c == '\n') return line;
    line += c;
  }
}

bool waitForExit(pid_t pid, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // WNOHANG gives 0 while the child still runs. The pid means it has ended and is now reaped; an
    // error means there is nothing left to wait for.
    if (r == pid || r < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string jsonText(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

}  // namespace

LocalWorld::LocalWorld(const std::string& fixturesDir, const std::string& assetsDir) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of child processes; the duplicate made on standard
  // output below does not carry the flag, so this child can still write.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The sample limited-time events stay off, so their offer popup does not
  // open over the carousel of runs that do not ask for it (control: events).
  std::vector<std::string> args = {QND_LOCALWORLD_BIN, "--port",          "0",  "--game-port", "0", "--db",
                                   dbPath(),           "--sample-events", "off"};
  if (!fixturesDir.empty()) {
    args.push_back("--fixtures");
    args.push_back(fixturesDir);
  }
  if (!assetsDir.empty()) {
    args.push_back("--assets");
    args.push_back(assetsDir);
  }
  // These pointers lead into the strings of args, so args must not change between here and the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, QND_LOCALWORLD_BIN, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child must hold the only write end: if it dies early, readLine() then sees end of file at
  // once instead of waiting for the time-out.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start ") + QND_LOCALWORLD_BIN);
  }
  std::string line = readLine(out[0], kStartTimeoutMs);
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.compare(0, prefix.size(), prefix) == 0) port_ = std::atoi(line.c_str() + prefix.size());
  std::string gameLine = port_ > 0 ? readLine(out[0], kStartTimeoutMs) : "";
  const std::string gamePrefix = "game server on 127.0.0.1:";
  if (gameLine.compare(0, gamePrefix.size(), gamePrefix) == 0)
    gamePort_ = std::atoi(gameLine.c_str() + gamePrefix.size());
  // The program writes nothing more on standard output; the pipe can close.
  close(out[0]);
  if (port_ <= 0 || gamePort_ <= 0) {
    // A constructor that throws gets no destructor call, so the child is ended here. The message
    // takes the log's text while the folder still exists.
    stop();
    throw std::runtime_error("the local world did not start: " + log());
  }
}

LocalWorld::~LocalWorld() { stop(); }

void LocalWorld::stop() {
  // Besides making a second call harmless, this keeps kill() from getting 0 or -1, which address
  // whole groups of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (!waitForExit(pid_, kStopTimeoutMs)) {
    kill(pid_, SIGKILL);
    waitForExit(pid_, kStopTimeoutMs);
  }
  pid_ = -1;
}

std::string LocalWorld::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string LocalWorld::backendUrl() const { return baseUrl() + "/jsonrpc/v1/"; }
std::string LocalWorld::errorTrackerUrl() const { return baseUrl() + "/error_tracker.php"; }

Json::Value LocalWorld::control(const std::string& httpMethod, const std::string& path,
                                const Json::Value& body) {
  httplib::Client client("127.0.0.1", port_);
  // In seconds, and not stretched by kTimeoutScale as the start and stop limits are.
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  // A method other than "GET" is sent as POST. A null body goes out as "{}", and a GET ignores
  // body.
  httplib::Result res =
      httpMethod == "GET"
          ? client.Get(path.c_str())
          : client.Post(path.c_str(), body.isNull() ? std::string("{}") : jsonText(body), "application/json");
  if (!res)
    throw std::runtime_error("control request " + path + " failed: " + httplib::to_string(res.error()));
  if (res->status != 200)
    throw std::runtime_error("control request " + path + " refused (" + std::to_string(res->status) +
                             "): " + res->body);
  Json::Value reply;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(res->body.data(), res->body.data() + res->body.size(), &reply, &errors))
    throw std::runtime_error("control reply of " + path + " is not JSON: " + errors);
  return reply;
}

std::vector<std::string> LocalWorld::hostArgs(long long frames, const std::vector<std::string>& shots) const {
  std::vector<std::string> args = {"--backend",     baseUrl(),
                                   "--game-server", "127.0.0.1:" + std::to_string(gamePort_),
                                   "--frames",      std::to_string(frames)};
  for (const std::string& s : shots) {
    args.push_back("--screenshot-at");
    args.push_back(s);
  }
  return args;
}

void LocalWorld::sampleEvents(bool on) {
  Json::Value body;
  body["sample"] = on;
  control("POST", "/control/events", body);
}

void LocalWorld::fault(const Json::Value& spec) { control("POST", "/control/fault", spec); }

namespace {
// The fields common to the scripted faults; failNext("User.getData", 2) ends up sending method
// "User.getData", kind "error" and times 2.
Json::Value faultSpec(const std::string& method, const std::string& kind, int times) {
  Json::Value spec;
  spec["method"] = method;
  spec["kind"] = kind;
  spec["times"] = times;
  return spec;
}
}  // namespace

void LocalWorld::faultNext(const std::string& method, const std::string& kind, int times) {
  fault(faultSpec(method, kind, times));
}

void LocalWorld::failNext(const std::string& method, int times) { faultNext(method, "error", times); }

void LocalWorld::delayNext(const std::string& method, int ms, int times) {
  Json::Value spec = faultSpec(method, "delay", times);
  spec["delayMs"] = ms;
  fault(spec);
}

void LocalWorld::answerNext(const std::string& method, const Json::Value& result, int times) {
  Json::Value spec = faultSpec(method, "result", times);
  spec["result"] = result;
  fault(spec);
}

void LocalWorld::clearFaults() { control("POST", "/control/faults/clear"); }
void LocalWorld::reset() { control("POST", "/control/reset"); }

Json::Value LocalWorld::ledger(const std::string& player) {
  // Encoding keeps the player one query value: "a&b" is sent as "a%26b" and does not start a
  // second parameter.
  return control("GET", "/control/ledger?player=" + httplib::detail::encode_query_param(player));
}

Json::Value LocalWorld::records(const std::string& player) {
  return control("GET", "/control/records?player=" + httplib::detail::encode_query_param(player));
}

// If the reply object has no such member, the result is a null value, not an exception.
Json::Value LocalWorld::errorReports() { return control("GET", "/control/errors")["reports"]; }
Json::Value LocalWorld::calls() { return control("GET", "/control/calls")["calls"]; }

}  // namespace testsupport
