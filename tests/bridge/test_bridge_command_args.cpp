// `valdrometrica-cli bridge` refusing what it cannot serve: usage errors exit 2
// before anything starts, outputs that cannot start exit 1, and the manual pages
// document every option --help lists.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "broker_process.h"
#include "cli_process.h"

namespace valdro {
namespace {

using test::CliProcess;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Refusal {
    std::vector<std::string> args;
    const char* says;
};

TEST(BridgeCommandArgs, UsageErrorsExitTwoBeforeAnythingStarts) {
    testing::TempDir dir;
    const std::string pw = (dir / "pw").string();
    test::WriteFile(pw, "s3cret\n");
    const Refusal rows[] = {
        {{"--simulate"}, "at least one output is needed"},
        {{"--modbus", "1502", "--mqtt-password", "s3cret"}, "no password on the command line"},
        {{"--mqtt", "http://broker/x"}, "must start with mqtt:// or mqtts://"},
        {{"--mqtt", "mqtt://plant:s3cret@broker/x"},
         "no user name or password in the MQTT address"},
        {{"--mqtt", "mqtt://broker:0/x"}, "port"},
        {{"--modbus", "broker:70000"}, "--modbus:"},
        {{"--modbus", "1502", "--mqtt-ca", "ca.pem"}, "--mqtt-ca needs --mqtt"},
        {{"--modbus", "1502", "--ha-discovery"}, "--ha-discovery needs --mqtt"},
        {{"--mqtt", "mqtt://broker/x", "--mqtt-ca", "ca.pem"}, "for mqtts:// only"},
        {{"--mqtt", "mqtts://broker/x", "--mqtt-cert", "c.pem"}, "go together"},
        {{"--mqtt", "mqtt://broker/x", "--ha-discovery-prefix", "ha"}, "needs --ha-discovery"},
        {{"--mqtt", "mqtt://broker/x", "--mqtt-password-file", pw}, "needs a user name"},
        {{"--mqtt", "mqtt://broker/x", "--mqtt-user", "plant", "--mqtt-password-file",
          (dir / "missing").string()},
         "cannot read the MQTT password file"},
        {{"--modbus", "1502", "--search-interval", "0"}, "--search-interval takes"},
        {{"--modbus", "1502", "--sim-unplug", "14"}, "--sim-unplug needs --simulate"},
        {{"--modbus", "1502", "--simulate", "--sim-unplug", "14:x"}, "--sim-unplug takes"},
        {{"--modbus", "1502", "--simulate", "--sim-unplug", "0"}, "--sim-unplug takes"},
    };
    for (const Refusal& r : rows) {
        std::vector<std::string> args{"bridge"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        CliProcess p(args);
        EXPECT_EQ(p.Wait(), 2) << r.says << "\n" << p.Log();
        EXPECT_NE(p.Log().find(r.says), std::string::npos) << p.Log();
        EXPECT_EQ(p.Log().find("s3cret"), std::string::npos) << "the password is never echoed";
        EXPECT_EQ(p.Count("Bridge started"), 0) << r.says;
    }
}

// A Modbus port someone else holds, or a trace that cannot be written: exit 1,
// and the reason.
TEST(BridgeCommandArgs, AnOutputThatCannotStartExitsOne) {
    const int held = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(held, 1), 0);
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string port = std::to_string(ntohs(a.sin_port));

    CliProcess busy({"bridge", "--simulate", "--modbus", "127.0.0.1:" + port});
    EXPECT_EQ(busy.Wait(), 1) << busy.Log();
    EXPECT_NE(busy.Log().find("cannot listen for Modbus TCP"), std::string::npos) << busy.Log();
    close(held);

    CliProcess trace({"bridge", "--simulate", "--modbus", "127.0.0.1:0", "--trace",
                      "/nonexistent/folder/bridge.trace"});
    EXPECT_EQ(trace.Wait(), 1) << trace.Log();
    EXPECT_NE(trace.Log().find("cannot write the trace file"), std::string::npos) << trace.Log();
}

// Every option --help lists is in the man page and the manual's bridge page; the
// man page spells '-' as '\-'.
TEST(BridgeCommandArgs, EveryOptionIsDocumented) {
    CliProcess help({"bridge", "--help"});
    ASSERT_EQ(help.Wait(), 0);
    const std::string usage = help.Log();
    std::set<std::string> options;
    const std::regex option(R"(^  (--[a-z-]+))");
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, option)) {
            options.insert(m[1]);
        }
    }
    EXPECT_GE(options.size(), 15u) << usage;
    const std::string src = VALDRO_SOURCE_DIR;
    const std::string man = Slurp(src + "/docs/man/valdrometrica-cli.1");
    const std::string manual = Slurp(src + "/docs/help/bridge.html");
    ASSERT_FALSE(man.empty());
    ASSERT_FALSE(manual.empty());
    for (const std::string& o : options) {
        EXPECT_NE(manual.find(o), std::string::npos) << o << " in bridge.html";
        EXPECT_NE(man.find(std::regex_replace(o, std::regex("-"), "\\-")), std::string::npos)
            << o << " in the man page";
    }
}

}  // namespace
}  // namespace valdro
