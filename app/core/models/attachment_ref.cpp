#include "core/models/attachment_ref.h"

#include "core/models/record_reading.h"

namespace belmiq {

AttachmentRef AttachmentRef::fromJson(const Json& json) {
    const JsonReader r(json);
    AttachmentRef ref;
    ref.k = r.optText("k");
    ref.url = r.optText("url");
    ref.n = r.text("n");
    ref.m = r.text("m", ref.m);
    ref.s = r.truncated("s");
    ref.fk = r.optText("fk");
    ref.alg = r.truncated("alg", 1);
    ref.w = r.optTruncated("w");
    ref.h = r.optTruncated("h");
    ref.dur = r.optReal("dur");
    if (const auto poster = r.looseObject("poster"))
        ref.poster = std::make_shared<const AttachmentRef>(fromJson(poster->json()));
    return ref;
}

Json AttachmentRef::toJson() const {
    Json json = Json::object();
    putIfSet(json, "k", k);
    putIfSet(json, "url", url);
    json["n"] = n;
    json["m"] = m;
    json["s"] = s;
    putIfSet(json, "fk", fk);
    json["alg"] = alg;
    putIfSet(json, "w", w);
    putIfSet(json, "h", h);
    putIfSet(json, "dur", dur);
    if (poster)
        json["poster"] = poster->toJson();
    return json;
}

} // namespace belmiq
