/*
 * Ties each socket record to its JSON keys. A VisitFields overload hands a visitor every key of
 * one record together with a reference to the matching member, so the visitor can fill the record
 * without knowing its layout. Records that contain other records rely on the overloads of the
 * inner types. The instantiations at the end generate the decoders from these tables. A member
 * with no row in its table is not visited and keeps its default.
 */
#include "net/protocol/SocketModels.h"

#include "net/protocol/JsonReader.h"

// The key tables of the records, in one place: the JSON key is the field name.

template <class V> void VisitFields(Vector2Data& r, V& v) { v("x", r.x); v("y", r.y); }
template <class V> void VisitFields(Vector3Data& r, V& v) { v("x", r.x); v("y", r.y); v("z", r.z); }
template <class V> void VisitFields(QuaternionData& r, V& v) { v("x", r.x); v("y", r.y); v("z", r.z); v("w", r.w); }

template <class V> void VisitFields(SocketModels::UserData& r, V& v) {
    v("name", r.name);
    v("profile", r.profile);
}
// The rows of users carry only name and profile; the player id reaches the caller as the map key.
template <class V> void VisitFields(SocketModels::JoinedPlayers& r, V& v) {
    v("count", r.count);
    v("users", r.users);
    v("owner", r.owner);
}
template <class V> void VisitFields(SocketModels::AvailUserData& r, V& v) {
    v("name", r.name);
    v("profile", r.profile);
}
template <class V> void VisitFields(SocketModels::AvailPlayers& r, V& v) {
    v("owner", r.owner);
    v("totalQuestions", r.totalQuestions);
    v("count", r.count);
    v("timeLimitPerQue", r.timeLimitPerQue);
    v("users", r.users);
}
// The visitor receives each member with its own C++ type: startedAt as text, queNo as a 32-bit
// integer. Changing a member's type in the header therefore changes what the visitor is given,
// with no edit here.
template <class V> void VisitFields(SocketModels::Questions& r, V& v) {
    v("startedAt", r.startedAt);
    v("id", r.id);
    v("type", r.type);
    v("queNo", r.queNo);
    v("que", r.que);
    v("players", r.players);
}
// The optional itself is passed, so a vote without a location stays distinct from a tap at x 0, y
// 0.
template <class V> void VisitFields(SocketModels::Votes& r, V& v) {
    v("userId", r.userId);
    v("location", r.location);
}
// voteCount has its own key; nothing here ties it to the length of votes.
template <class V> void VisitFields(SocketModels::Users& r, V& v) {
    v("id", r.id);
    v("name", r.name);
    v("profile", r.profile);
    v("votes", r.votes);
    v("voteCount", r.voteCount);
}
template <class V> void VisitFields(SocketModels::Result& r, V& v) {
    v("winner", r.winner);
    v("totalVotes", r.totalVotes);
    v("users", r.users);
}
template <class V> void VisitFields(SocketModels::VoteCasted& r, V& v) {
    v("location", r.location);
    v("votedTo", r.votedTo);
    v("userId", r.userId);
}
template <class V> void VisitFields(SocketModels::CeremonyDataObject& r, V& v) {
    v("que", r.que);
    v("userId", r.userId);
    v("totalVotes", r.totalVotes);
    v("userVotes", r.userVotes);
    v("position", r.position);
}
// Same keys as VoteCasted but a separate type, so an edit to one table does not reach the other.
template <class V> void VisitFields(SocketModels::AnswerObject& r, V& v) {
    v("location", r.location);
    v("votedTo", r.votedTo);
    v("userId", r.userId);
}
template <class V> void VisitFields(SocketModels::ReconnectDataObject& r, V& v) {
    v("isResultShown", r.isResultShown);
    v("host", r.host);
    v("que", r.que);
    v("ans", r.ans);
}
template <class V> void VisitFields(SocketModels::PlayerLeftData& r, V& v) {
    v("leftUser", r.leftUser);
    v("isOwner", r.isOwner);
}
template <class V> void VisitFields(SocketModels::HostChangedData& r, V& v) { v("owner", r.owner); }
template <class V> void VisitFields(SocketModels::ErrorData& r, V& v) {
    v("code", r.code);
    v("message", r.message);
}

// The tables exist only in this source file, so decoders that use them are instantiated here. A
// new record needs a table above as well as a line below.
WHOVOTE_INSTANTIATE_DECODER(Vector2Data);
WHOVOTE_INSTANTIATE_DECODER(Vector3Data);
WHOVOTE_INSTANTIATE_DECODER(QuaternionData);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::UserData);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::JoinedPlayers);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::AvailUserData);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::AvailPlayers);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::Questions);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::Votes);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::Users);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::Result);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::VoteCasted);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::CeremonyDataObject);
// The award message is an array at its top level, so the vector has a line besides the one for its
// element.
WHOVOTE_INSTANTIATE_DECODER(std::vector<SocketModels::CeremonyDataObject>);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::AnswerObject);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::ReconnectDataObject);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::PlayerLeftData);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::HostChangedData);
WHOVOTE_INSTANTIATE_DECODER(SocketModels::ErrorData);
// Bare values: "connectData" (the minimum number of players) and "createBattle" (the PIN).
WHOVOTE_INSTANTIATE_DECODER(std::int32_t);
WHOVOTE_INSTANTIATE_DECODER(std::string);
