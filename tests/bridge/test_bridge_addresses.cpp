// What the bridge accepts as a broker address, a Modbus bind address and a broker
// login, and the reasons it gives for what it refuses.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bridge/bind_address.h"
#include "bridge/mqtt_credentials.h"
#include "bridge/mqtt_publisher.h"
#include "bridge/mqtt_url.h"
#include "broker_process.h"

namespace valdro::bridge {
namespace {

struct UrlRow {
    const char* text;
    bool ok;
    const char* expect;  // Text() when ok, a piece of the reason otherwise
};

TEST(MqttUrl, ParsesOrSaysWhyNot) {
    const UrlRow rows[] = {
        {"mqtt://broker", true, "mqtt://broker:1883/valdrometrica"},
        {"mqtts://broker/", true, "mqtts://broker:8883/valdrometrica"},
        {"mqtt://10.0.0.5:1884/plant/line1/", true, "mqtt://10.0.0.5:1884/plant/line1"},
        {"mqtts://[::1]:8884/Halle Süd", true, "mqtts://[::1]:8884/Halle Süd"},
        {"http://broker/x", false, "mqtt:// or mqtts://"},
        {"mqtt://user:secret@broker/x", false, "no user name or password"},
        {"mqtt:///x", false, "no host"},
        {"mqtt://broker:65536/x", false, "1 to 65535"},
        {"mqtt://broker:/x", false, "empty port"},
        {"mqtt://[::1/x", false, "unclosed"},
        {"mqtt://broker/a/+/b", false, "'+', '#'"},
        {"mqtt://broker/a//b", false, "empty level"},
        {"mqtt://broker/a?b=1", false, "no query"},
    };
    for (const UrlRow& row : rows) {
        std::string error;
        const auto url = ParseMqttUrl(row.text, &error);
        ASSERT_EQ(url.has_value(), row.ok) << row.text << ": " << error;
        if (row.ok) {
            EXPECT_EQ(url->Text(), row.expect) << row.text;
        } else {
            EXPECT_NE(error.find(row.expect), std::string::npos) << row.text << ": " << error;
        }
    }
}

struct BindRow {
    const char* text;
    bool ok;
    const char* host;
    int port;
};

TEST(BindAddress, ParsesHostAndPort) {
    const BindRow rows[] = {
        {"502", true, "", 502},
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"[::1]:1502", true, "::1", 1502},
        {"", false, "", 0},
        {"65536", false, "", 0},
        {":502", false, "", 0},
        {"::1:502", false, "", 0},
        {"host:50x", false, "", 0},
    };
    for (const BindRow& row : rows) {
        std::string error;
        const auto a = ParseBindAddress(row.text, &error);
        ASSERT_EQ(a.has_value(), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(a->host, row.host) << row.text;
            EXPECT_EQ(a->port, row.port) << row.text;
        } else {
            EXPECT_FALSE(error.empty()) << row.text;
        }
    }
}

struct LoginRow {
    const char* what;
    MqttCredentialSources sources;
    std::map<std::string, std::string> env;
    bool ok;
    const char* userName;
    const char* passwordOrReason;
};

TEST(MqttCredentials, OptionsWinOverTheEnvironmentAndPasswordsNeverComeFromArguments) {
    testing::TempDir dir;
    test::WriteFile(dir / "pw", "s3cret\r\nsecond line ignored\n");
    test::WriteFile(dir / "empty", "");
    const std::string pw = (dir / "pw").string();
    const LoginRow rows[] = {
        {"nothing: anonymous", {}, {}, true, "", ""},
        {"environment only",
         {},
         {{kUserNameVariable, "env-user"}, {kPasswordVariable, "env-pw"}},
         true,
         "env-user",
         "env-pw"},
        {"option user, environment password",
         {"opt-user", ""},
         {{kUserNameVariable, "env-user"}, {kPasswordVariable, "env-pw"}},
         true,
         "opt-user",
         "env-pw"},
        {"password file's first line without its line end",
         {"u", pw},
         {{kPasswordVariable, "env-pw"}},
         true,
         "u",
         "s3cret"},
        {"an empty password file is no password",
         {"u", (dir / "empty").string()},
         {},
         true,
         "u",
         ""},
        {"unreadable password file", {"u", (dir / "missing").string()}, {}, false, "", "missing"},
        {"a password without a user name", {"", pw}, {}, false, "", kUserNameVariable},
    };
    for (const LoginRow& row : rows) {
        const EnvironmentLookup env = [&](const char* name) -> const char* {
            const auto it = row.env.find(name);
            return it == row.env.end() ? nullptr : it->second.c_str();
        };
        std::string error;
        const auto c = ResolveMqttCredentials(row.sources, env, &error);
        ASSERT_EQ(c.has_value(), row.ok) << row.what << ": " << error;
        if (row.ok) {
            EXPECT_EQ(c->userName, row.userName) << row.what;
            EXPECT_EQ(c->password, row.passwordOrReason) << row.what;
        } else {
            EXPECT_NE(error.find(row.passwordOrReason), std::string::npos)
                << row.what << ": " << error;
        }
    }
}

struct StartRow {
    const char* what;
    std::function<void(MqttOptions&)> change;
    const char* reason;
};

TEST(MqttPublisher, RefusesUnusableOptionsAtStart) {
    testing::TempDir dir;
    test::WriteFile(dir / "ca.crt", "not checked before the first connect");
    const std::string ca = (dir / "ca.crt").string();
    const StartRow rows[] = {
        {"wildcard in the prefix", [](MqttOptions& o) { o.url.prefix = "a/+"; }, "'a/+'"},
        {"invalid UTF-8 in the prefix", [](MqttOptions& o) { o.url.prefix = "a\xff"; }, "prefix"},
        {"wildcard in the discovery prefix",
         [](MqttOptions& o) {
             o.discovery = true;
             o.discoveryPrefix = "ha/#";
         },
         "'ha/#'"},
        {"TLS files without TLS", [&](MqttOptions& o) { o.caFile = ca; }, "mqtts://"},
        {"certificate without key",
         [&](MqttOptions& o) {
             o.url.tls = true;
             o.certFile = ca;
         },
         "needs its key"},
        {"unreadable CA file",
         [&](MqttOptions& o) {
             o.url.tls = true;
             o.caFile = (dir / "missing.crt").string();
         },
         "missing.crt"},
    };
    for (const StartRow& row : rows) {
        MqttOptions o;
        o.url = *ParseMqttUrl("mqtt://127.0.0.1:1/p", nullptr);
        row.change(o);
        EventLog log(nullptr);
        MqttPublisher publisher(o, log);
        std::string error;
        EXPECT_FALSE(publisher.Start(&error)) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
    }
}

}  // namespace
}  // namespace valdro::bridge
