// What `valdrometrica-cli bridge` accepts: broker addresses, usage errors
// that exit 2 before anything starts, and manual pages that document every option.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "bridge/mqtt_url.h"
#include "cli_process.h"

namespace valdro {
namespace {

using test::CliProcess;

// Accepted: the address as log lines give it back. Refused: a piece of the reason.
TEST(BridgeCommandArgs, MqttUrlParsesOrSaysWhyNot) {
    const std::tuple<const char*, bool, const char*> rows[] = {
        {"mqtt://broker", true, "mqtt://broker:1883/valdrometrica"},
        {"mqtts://broker/", true, "mqtts://broker:8883/valdrometrica"},
        {"mqtt://10.0.0.5:65535/plant/line1/", true, "mqtt://10.0.0.5:65535/plant/line1"},
        {"mqtts://[::1]:1/Halle Süd", true, "mqtts://[::1]:1/Halle Süd"},
        {"mqtt:///x", false, "no host"},
        {"mqtt://broker:65536/x", false, "1 to 65535"},
        {"mqtt://broker:0/x", false, "1 to 65535"},
        {"mqtt://broker:/x", false, "empty port"},
        {"mqtt://[::1/x", false, "unclosed"},
        {"mqtt://broker/a/+/b", false, "'+', '#'"},
        {"mqtt://broker/a//b", false, "empty level"},
        {"mqtt://broker/a?b=1", false, "no query"},
    };
    for (const auto& [text, ok, expect] : rows) {
        std::string error;
        const auto url = bridge::ParseMqttUrl(text, &error);
        ASSERT_EQ(url.has_value(), ok) << text << ": " << error;
        if (ok) {
            EXPECT_EQ(url->Text(), expect) << text;
        } else {
            EXPECT_NE(error.find(expect), std::string::npos) << text << ": " << error;
        }
    }
}

// Each usage error says why, never echoes the password and starts nothing (exit 2);
// an output that cannot start is no usage error (exit 1).
TEST(BridgeCommandArgs, UsageErrorsExitTwoAndFailedStartsOne) {
    testing::TempDir dir;
    const std::string pw = (dir / "pw").string();
    test::WriteFile(pw, "s3cret\n");
    const std::tuple<std::vector<std::string>, int, const char*> rows[] = {
        {{"--simulate"}, 2, "at least one output is needed"},
        {{"--modbus", "1502", "--mqtt-password", "s3cret"}, 2, "no password on the command line"},
        {{"--mqtt", "http://broker/x"}, 2, "must start with mqtt:// or mqtts://"},
        {{"--mqtt", "mqtt://plant:s3cret@broker/x"}, 2, "no user name or password in the MQTT"},
        {{"--modbus", "broker:70000"}, 2, "--modbus: the port must be"},
        {{"--modbus", "99999999999"}, 2, "--modbus: the port must be"},
        {{"--modbus", "::1:502"}, 2, "an IPv6 host in brackets"},
        {{"--modbus", "[]:502"}, 2, "empty host"},
        {{"--modbus", "1502", "--mqtt-ca", "ca.pem"}, 2, "--mqtt-ca needs --mqtt"},
        {{"--modbus", "1502", "--ha-discovery"}, 2, "--ha-discovery needs --mqtt"},
        {{"--mqtt", "mqtt://broker/x", "--mqtt-ca", "ca.pem"}, 2, "for mqtts:// only"},
        {{"--mqtt", "mqtts://broker/x", "--mqtt-cert", "c.pem"}, 2, "go together"},
        {{"--mqtt", "mqtt://broker/x", "--ha-discovery-prefix", "ha"}, 2, "needs --ha-discovery"},
        {{"--mqtt", "mqtt://broker/x", "--mqtt-password-file", pw}, 2, "needs a user name"},
        {{"--mqtt", "mqtt://b/x", "--mqtt-user", "u", "--mqtt-password-file", pw + "x"},
         2,
         "cannot read the MQTT password file"},
        {{"--modbus", "1502", "--search-interval", "0"}, 2, "--search-interval takes"},
        {{"--modbus", "1502", "--sim-unplug", "14"}, 2, "--sim-unplug needs --simulate"},
        {{"--modbus", "1502", "--simulate", "--sim-unplug", "14:x"}, 2, "--sim-unplug takes"},
        {{"--modbus", "1502", "--simulate", "--sim-unplug", "0"}, 2, "--sim-unplug takes"},
        {{"--simulate", "--modbus", "127.0.0.1:0", "--trace", "/no/t"},
         1,
         "cannot write the trace"},
        {{"--simulate", "--mqtt", "mqtts://127.0.0.1:1/x", "--mqtt-ca", "/no/ca"}, 1, "'/no/ca'"},
    };
    for (const auto& [args, exit, says] : rows) {
        std::vector<std::string> all{"bridge"};
        all.insert(all.end(), args.begin(), args.end());
        CliProcess p(all);
        EXPECT_EQ(p.Stop(0), exit) << says << "\n" << p.Output();
        EXPECT_NE(p.Output().find(says), std::string::npos) << p.Output();
        EXPECT_EQ(p.Output().find("s3cret"), std::string::npos) << "the password is never echoed";
        EXPECT_EQ(p.Count("Bridge started"), 0) << says;
    }
}

// Every option --help lists is in the man page and the manual's bridge page (the
// man page spells '-' as '\-'): an option left out, or a usage text that runs an
// option's name into its help, fails here.
TEST(BridgeCommandArgs, EveryOptionIsDocumented) {
    CliProcess help({"bridge", "--help"});
    ASSERT_EQ(help.Stop(0), 0);
    const std::string usage = help.Output();
    std::set<std::string> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  --", 0) == 0) {
            const std::size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", 4);
            options.insert(line.substr(2, end == std::string::npos ? end : end - 2));
        }
    }
    EXPECT_GE(options.size(), 15u) << usage;
    const std::string man = test::ReadFile(VALDRO_SOURCE_DIR "/docs/man/valdrometrica-cli.1");
    const std::string manual = test::ReadFile(VALDRO_SOURCE_DIR "/docs/help/bridge.html");
    for (const std::string& o : options) {
        EXPECT_NE(manual.find(o), std::string::npos) << o << " in bridge.html";
        std::string escaped;
        for (const char c : o) {
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_NE(man.find(escaped), std::string::npos) << o << " in the man page";
    }
}

}  // namespace
}  // namespace valdro
