/*
 * Runs one input through the decoder of each record type and counts the types that accept it. The
 * input is parsed at most once into two JSON documents, one keeping key order and one sorting
 * keys, and pointers to them go to a template that decodes the text and the documents for one
 * type. Where the text and the ordered document give different outcomes or records, the process
 * prints the input and aborts, which a fuzzing driver sees as a crash. The seed payloads are the
 * material the mutator starts from.
 */
#include "NetFuzzTarget.h"

#include "net/protocol/SocketModels.h"
#include "net/rest/ApiModels.h"

#include <cstdio>
#include <cstdlib>

namespace netfuzz {

namespace {

// The view need not end in a zero byte, so the length is passed as the precision, which must be an
// int. At most 2000 bytes are shown, while the size printed before them is the full one.
[[noreturn]] void Broken(const char* what, std::string_view input) {
    std::fprintf(stderr, "invariant broken: %s\ninput (%zu bytes): %.*s\n", what, input.size(),
                 static_cast<int>(input.size() > 2000 ? 2000 : input.size()), input.data());
    std::abort();
}

// A null document pointer means there is no parsed value to compare with; the text decoder still
// runs, and a refusal must still carry a reason.
template <class T>
int One(std::string_view input, const nlohmann::ordered_json* ordered, const nlohmann::json* sorted) {
    const auto fromText = protocol::DecodeText<T>(input);
    if (!fromText && fromText.Error().empty()) Broken("a failed decode without a reason", input);
    if (ordered) {
        // The same document decoded from its parsed value must agree with the text decoder.
        const auto fromValue = protocol::DecodeJson<T>(*ordered);
        if (static_cast<bool>(fromValue) != static_cast<bool>(fromText)) Broken("text and value decoders disagree", input);
        // After the check above, success of one means success of both, so both values can be read
        // here.
        if (fromValue && !(fromValue.Value() == fromText.Value())) Broken("text and value decoders give different records", input);
    }
    // Run only to exercise the decoder; the result is not compared. This document iterates keys in
    // sorted order, so {"b":1,"a":2} yields "a" first, unlike the text.
    if (sorted) (void)protocol::DecodeJson<T>(*sorted);
    return fromText ? 1 : 0;
}

} // namespace

int FuzzNetRecords(std::string_view input) {
    // The text decoder refuses oversized and deeply nested text before parsing; compare it with
    // the value decoders only where it parses too.
    const bool comparable =
        input.size() <= protocol::MAX_PAYLOAD_BYTES && protocol::WithinJsonDepth(input);
    nlohmann::ordered_json ordered;
    nlohmann::json sorted;
    if (comparable) {
        ordered = nlohmann::ordered_json::parse(input.begin(), input.end(), nullptr, false);
        sorted = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
    }
    // `comparable` has to be tested again: when parsing was skipped the document is a default
    // null, which is not "discarded" and would pass for a parsed JSON null.
    const nlohmann::ordered_json* o = comparable && !ordered.is_discarded() ? &ordered : nullptr;
    const nlohmann::json* s = comparable && !sorted.is_discarded() ? &sorted : nullptr;

    using SM = SocketModels;
    int accepted = 0;
    // Each line adds 0 or 1, whatever shape the input has. The number of these lines must equal
    // DECODER_COUNT in the header, which the driver prints.
    accepted += One<SM::UserData>(input, o, s);
    accepted += One<SM::JoinedPlayers>(input, o, s);
    accepted += One<SM::AvailUserData>(input, o, s);
    accepted += One<SM::AvailPlayers>(input, o, s);
    accepted += One<SM::Questions>(input, o, s);
    accepted += One<SM::Votes>(input, o, s);
    accepted += One<SM::Users>(input, o, s);
    accepted += One<SM::Result>(input, o, s);
    accepted += One<SM::VoteCasted>(input, o, s);
    accepted += One<SM::CeremonyDataObject>(input, o, s);
    accepted += One<std::vector<SM::CeremonyDataObject>>(input, o, s);
    accepted += One<SM::AnswerObject>(input, o, s);
    accepted += One<SM::ReconnectDataObject>(input, o, s);
    accepted += One<SM::PlayerLeftData>(input, o, s);
    accepted += One<SM::ErrorData>(input, o, s);
    accepted += One<Vector2Data>(input, o, s);
    accepted += One<Vector3Data>(input, o, s);
    accepted += One<QuaternionData>(input, o, s);
    accepted += One<std::int32_t>(input, o, s);
    accepted += One<std::string>(input, o, s);
    accepted += One<ApiModels::ErrorResponse>(input, o, s);
    accepted += One<ApiModels::VersionCheckerResponse>(input, o, s);
    accepted += One<ApiModels::UpdoadProfile>(input, o, s);
    return accepted;
}

// The list is built on first use and then shared by reference. It must not be empty, since the
// mutator indexes into it. Each entry must be valid JSON, because the mutator parses it with
// exceptions on, and must be accepted by at least one decoder, or the driver stops with status 1
// before fuzzing.
const std::vector<std::string>& Seeds() {
    static const std::vector<std::string> seeds = {
        R"({"count":3,"users":{"a_1":{"name":"Ann","profile":"http://h/a.png"},"b_2":{"name":"Bø","profile":""}}})",
        R"({"owner":"a_1","totalQuestions":10,"count":4,"timeLimitPerQue":15000,"users":{"a_1":{"name":"A","profile":"p"}}})",
        R"({"startedAt":"1718000000123","id":7,"type":3,"queNo":2,"que":{"en":"Who?","nb":"Hvem?"},"players":["a_1","b_2"]})",
        R"({"winner":"a","totalVotes":3,"users":[{"id":"a","name":"A","profile":"p","voteCount":2,"votes":[{"userId":"c","location":{"x":-1.5,"y":2}},{"userId":"b","location":null}]}]})",
        R"({"location":{"x":12.25,"y":-400},"votedTo":"b","userId":"a"})",
        R"({"location":null,"votedTo":"b","userId":"a"})",
        R"([{"que":{"en":"Q"},"userId":"a","totalVotes":5,"userVotes":4,"position":1},{"que":{"en":"R"},"userId":"b","totalVotes":5,"userVotes":1,"position":2}])",
        R"({"isResultShown":false,"host":"h","que":{"startedAt":"1","type":1,"queNo":1,"que":{"en":"Q"}},"ans":[{"location":{"x":1,"y":2},"votedTo":"b","userId":"a"}]})",
        R"({"leftUser":"a_1","isOwner":true})",
        R"({"code":404,"message":"room gone"})",
        R"({"x":1,"y":2,"z":3,"w":4})",
        R"({"status":412,"message":"update","data":{"is_force_update":1}})",
        R"({"status":200,"message":"ok","data":"http://h/u.png"})",
        R"(3)",
        R"("AB12CD")",
        R"([])",
    };
    return seeds;
}

} // namespace netfuzz
