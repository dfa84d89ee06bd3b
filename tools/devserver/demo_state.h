#pragma once

#include <nlohmann/json.hpp>

namespace belmiq::devserver {

using Json = nlohmann::ordered_json;

// The in-memory world the devserver serves: a small demo community to start from.
struct DemoState {
    Json users = Json::array();
    Json servers = Json::array();
    Json channels = Json::array();
    // By user id: that user's membership as "/members/me" answers it, and members laid over
    // the user's "/profiles/me".
    Json members = Json::object();
    Json profiles = Json::object();
    // What the app posted to the analytics and crash-report stand-ins, in order.
    Json analyticsCaptures = Json::array();
    Json crashEnvelopes = Json::array();

    static DemoState seeded();
};

} // namespace belmiq::devserver
