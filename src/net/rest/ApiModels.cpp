/*
 * Lists, for each REST answer record, the JSON key that fills each member, then instantiates the
 * decoder for the three top-level records; the nested Data list is reached through the "data"
 * field of its parent.
 */
#include "net/rest/ApiModels.h"

#include "net/protocol/JsonReader.h"

template <class V> void VisitFields(ApiModels::ErrorResponse& r, V& v) {
    v("status", r.status);
    v("message", r.message);
}
template <class V> void VisitFields(ApiModels::VersionCheckerResponse::Data& r, V& v) {
    v("is_force_update", r.is_force_update);
}
template <class V> void VisitFields(ApiModels::VersionCheckerResponse& r, V& v) {
    v("status", r.status);
    v("message", r.message);
    v("data", r.data);
}
template <class V> void VisitFields(ApiModels::UpdoadProfile& r, V& v) {
    v("status", r.status);
    v("message", r.message);
    v("data", r.data);
}

WHOVOTE_INSTANTIATE_DECODER(ApiModels::ErrorResponse);
WHOVOTE_INSTANTIATE_DECODER(ApiModels::VersionCheckerResponse);
WHOVOTE_INSTANTIATE_DECODER(ApiModels::UpdoadProfile);
