/*
 * Answers the registry's four form-encoded requests: register a player, upload a fighter or a
 * match result, read one's own record, and list opponents. Control runs from handle(), which
 * parses the body and picks a method by path, through the device's rate limit and the checks on
 * the fields, into the store, and ends in a Reply. The opponent list hands out signed offers in
 * the `player_name` field, and a later upload that carries such an offer as its "name" is taken as
 * a match report on that fighter. Own uploads and reports both tell the list cache which levels
 * they touched. create() has to succeed before anything is served, since the store's secret keys
 * the owner hashes and the offers.
 */
#include "registry/registry_service.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vk::registry {

namespace {

// The whole body of a successful write. Read requests answer with a JSON document instead.
const char* kOk = "1";

// Short, fixed texts: no "1" and no "name" in any of them, so the client
// never takes a refusal for success or for a record document.
const char* refusalText(int status) {
    switch (status) {
        case 400: return "refused: bad request";
        case 403: return "refused: not allowed";
        case 404: return "not found";
        case 405: return "refused: method not allowed";
        case 411: return "refused: length required";
        case 413: return "refused: too large";
        case 414: return "refused: address too long";
        case 417: return "refused: expectation not met";
        case 429: return "refused: too many requests";
        case 431: return "refused: headers too large";
        case 503: return "refused: unavailable";
        case 505: return "refused: HTTP version not supported";
        // 500 has no case of its own and lands here, as does any status without an entry, so a new
        // status needs its own line to get its own text.
        default: return "refused: server error";
    }
}

// Sharing needs both the configuration's wish and a store that can do it. In any other case the
// limiter is given no store.
RegistryStore* sharedLimits(RegistryStore& store, const ServiceConfig& config) {
    return config.shareRateLimits && store.sharesRateLimits() ? &store : nullptr;
}

// A short form of a key for the log: enough to follow one device through
// it, not enough to be its key.
std::string shortKey(std::string_view key) { return std::string(key.substr(0, 8)); }

}  // namespace

namespace {

// A JSON string of stored text. Stored texts are checked UTF-8, but a
// damaged row must not break the document: a byte that starts no valid
// sequence becomes U+FFFD.
void appendJsonString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c < 0x20) {
                out.append("\\u00").push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // The lead byte tells the length of the sequence. Continuation bytes (0x80 to 0xBF) and
        // the leads 0xC0 and 0xC1, which could start only overlong forms, get 0 and so count as
        // invalid.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The length test comes before any look at the following bytes, so a sequence cut off by
        // the end of the text is never read past it.
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && len == 3) {
            auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogate
        } else if (ok && len == 4) {
            auto c1 = static_cast<unsigned char>(s[i + 1]);
            // 0xF0 followed by less than 0x90 is an overlong form, and 0xF4 followed by 0x90 or
            // more lies above U+10FFFF.
            ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Just one byte is given up, and the next is looked at afresh, so good text after a
            // broken lead survives: the bytes E2 41 come out as U+FFFD and then "A".
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    out.push_back('"');
}

// The longest value, the lowest 64-bit integer, takes 20 characters with its sign, so the
// conversion cannot run out of room and `ec` needs no look.
void appendNumber(std::string& out, long long v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, p);
}

// The shortest text that reads back as `v`, with ".0" on whole numbers
// (a JSON reader keeps it a float).
void appendNumber(std::string& out, double v) {
    // JSON has no way to write infinity or NaN, so both become null.
    if (!std::isfinite(v)) {
        out.append("null");
        return;
    }
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view t(buf, static_cast<std::size_t>(p - buf));
    out.append(t);
    // Looking for "e" as well as "." matters because the shortest form may be scientific: 3 is
    // written "3" and gets ".0", while 100000 is written "1e+05" and must be left as it is.
    if (t.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

// One record, split where its `player_name` value goes.
void appendRecordHead(std::string& out, const FighterRecord& r) {
    out.append("{\"alias\":");
    appendJsonString(out, r.alias);
    out.append(",\"player_name\":\"");
}

// Opens with the quote that closes the `player_name` value left open by appendRecordHead. Whatever
// is put between the two must already be escaped for a JSON string.
void appendRecordTail(std::string& out, const FighterRecord& r) {
    out.append("\",\"fighter_name\":");
    appendJsonString(out, r.fighterName);
    out.append(",\"power\":");
    appendNumber(out, static_cast<long long>(r.power));
    out.append(",\"strength\":");
    appendNumber(out, static_cast<long long>(r.strength));
    out.append(",\"speed\":");
    appendNumber(out, r.speed);
    out.append(",\"level\":");
    appendNumber(out, static_cast<long long>(r.level));
    out.append(",\"fighternumber\":");
    appendNumber(out, static_cast<long long>(r.fighterNumber));
    out.append(",\"powercount\":");
    appendNumber(out, static_cast<long long>(r.powerCount));
    out.append(",\"win\":");
    appendNumber(out, static_cast<long long>(r.win));
    out.append(",\"loss\":");
    appendNumber(out, static_cast<long long>(r.loss));
    out.push_back('}');
}

}  // namespace

// Builds the "Items" document from pairs of a record and its `player_name` value. The records are
// borrowed by pointer, so they must outlive the call. No rows give {"Items":[]}.
std::string recordDocument(const std::vector<std::pair<const FighterRecord*, std::string>>& rows) {
    std::string out = "{\"Items\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out.push_back(',');
        appendRecordHead(out, *rows[i].first);
        // Offers are URL-safe base64; anything else is escaped like text.
        std::string name;
        appendJsonString(name, rows[i].second);
        // Drops the quotes that appendJsonString put around the value, since head and tail bring
        // their own. An empty value is two quotes, size 2, so nothing is added.
        out.append(name, 1, name.size() - 2);
        appendRecordTail(out, *rows[i].first);
    }
    out.append("]}");
    return out;
}

// Returns false only when the file as a whole is unusable, with `problems` replaced by the reason.
// A bad fighter is skipped with a line added to `problems` and the result is still true, so a
// caller must look at `problems` even on success. Good fighters are added to what `out` already
// holds.
bool loadHouseFighters(const std::string& path, std::vector<FighterRecord>& out, std::string& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions switched off, broken JSON yields a discarded value, which the next test
    // catches together with a wrong shape.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("fighters") || !doc["fighters"].is_array()) {
        problems = path + ": not a house-fighters file (an object with a \"fighters\" array)";
        return false;
    }
    size_t index = 0;
    for (auto& f : doc["fighters"]) {
        std::string where = path + ": fighter " + std::to_string(index++);
        FighterRecord r;
        try {
            r.alias = f.at("alias").get<std::string>();
            r.fighterName = f.at("fighter_name").get<std::string>();
            r.power = f.at("power").get<int>();
            r.strength = f.at("strength").get<int>();
            r.speed = f.at("speed").get<double>();
            r.level = f.at("level").get<int>();
            r.fighterNumber = f.at("fighternumber").get<int>();
            // The three counters may be left out and then count as 0. The fields read with at()
            // are required, and a missing one, or any value of the wrong type, throws and skips
            // this fighter.
            r.powerCount = f.value("powercount", 0);
            r.win = f.value("win", 0);
            r.loss = f.value("loss", 0);
        } catch (const nlohmann::json::exception& e) {
            problems += where + ": " + e.what() + "\n";
            continue;
        }
        std::string why;
        if (!isPrintableText(r.alias, kAliasMaxChars) || !isPrintableText(r.fighterName, kFighterNameMaxChars))
            why = "alias or fighter name is not 1 to 24 printable characters";
        else
            why = checkOwnRanges(r, kRosterSize);
        if (!why.empty()) {
            problems += where + ": " + why + "\n";
            continue;
        }
        out.push_back(std::move(r));
    }
    return true;
}

// Returns null with `error` set when a step fails. A new secret is made on every start but only
// offered to the store; the one the store answers with is used, so keys and offers depend on the
// database and not on this process.
std::unique_ptr<RegistryService> RegistryService::create(RegistryStore& store, ServiceConfig config, std::string& error) {
    std::string fresh = RegistryKeys::freshSecret();
    if (fresh.empty()) {
        error = "cannot make a secret key (no random source)";
        return nullptr;
    }
    auto secret = store.secret(fresh);
    if (!secret || !RegistryKeys::isSecret(*secret)) {
        error = "the database holds no usable secret key";
        return nullptr;
    }
    std::unique_ptr<RegistryService> s(new RegistryService(store, std::move(config), *secret));
    if (!s->keys_.valid()) {
        error = "cannot set up HMAC-SHA256";
        return nullptr;
    }
    return s;
}

// The limiters and the cache read `config_`, because `config` has already been moved from. That
// works only while `config_` is declared ahead of them in the class, as members are initialised in
// the order of declaration.
RegistryService::RegistryService(RegistryStore& store, ServiceConfig config, const std::string& secret)
    : store_(store), config_(std::move(config)), keys_(secret), byAddress_(config_.perAddress, "address", sharedLimits(store, config_)),
      byDevice_(config_.perDevice, "device", sharedLimits(store, config_)),
      cache_(config_.listCacheMs) {}

// A configured clock replaces the system's. Both must count milliseconds, since offer ages and the
// pause between limit messages are compared in that unit.
std::int64_t RegistryService::now() const {
    if (config_.clock) return config_.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void RegistryService::log(const std::string& line) const {
    if (config_.log) config_.log(line);
}

bool RegistryService::seed(const std::vector<FighterRecord>& houseFighters) {
    cache_.clear();
    return store_.seedOnce(std::string(kHouseOwner), houseFighters, now());
}

// Must stay in step with the dispatch in handle(): a path accepted here but not handled there ends
// in a 404.
bool RegistryService::knownPath(std::string_view path) {
    return path == kRegisterPath || path == kUploadPath || path == kOwnRecordPath || path == kListPath;
}

Reply RegistryService::refusal(int status) { return Reply{status, refusalText(status)}; }

// The reason goes to the log alone; the client gets just the fixed text for the status.
Reply RegistryService::refused(int status, const std::string& what, const std::string& address, const std::string& why) const {
    log("refused " + what + " from " + address + ": " + why);
    return refusal(status);
}

// Counts rate-limit refusals and logs them as one line at most about every ten seconds, so a flood
// of requests does not become a flood of log lines.
Reply RegistryService::limited(const std::string& what) {
    long n = ++limitCount_;
    std::int64_t t = now(), said = limitSaidAt_.load();
    // Several threads may find the ten seconds over at once. The exchange lets one of them move
    // the time forward and write the line; the others fail it and only leave their count behind.
    if (t - said >= 10'000 && limitSaidAt_.compare_exchange_strong(said, t)) {
        // Subtracts what is being reported instead of setting zero. If this thread counted 40 and
        // another has since made it 41, one refusal stays for the next line.
        limitCount_ -= n;
        log("refused " + std::to_string(n) + " request(s) over the rate limits, the latest: " + what);
    }
    return refusal(429);
}

// The limit per address, kept apart from handle(), which does not apply it. An empty result means
// the request may go on.
std::optional<Reply> RegistryService::admit(const std::string& address) {
    if (byAddress_.allow(address, now())) return std::nullopt;
    return limited("from address " + address);
}

Reply RegistryService::handle(std::string_view path, std::string_view body, const std::string& address) {
    auto form = parseForm(body);
    if (!form) return refused(400, "request", address, "malformed form");
    try {
        if (path == kRegisterPath) return registerPlayer(*form, address);
        if (path == kUploadPath) {
            // One path serves two kinds of upload. A "name" shaped like an offer makes it a match
            // report; otherwise, also with no "name" at all, it is treated as the device's own
            // fighter and deviceOwner() judges the name.
            auto name = form->find("name");
            if (name != form->end() && RegistryKeys::looksLikeOffer(name->second)) return reportResult(*form, address);
            return uploadOwn(*form, address);
        }
        if (path == kOwnRecordPath) return ownRecord(*form, address);
        if (path == kListPath) return list(*form, address);
    } catch (const std::exception& e) {
        log(std::string("request failed: ") + e.what());
        return refusal(500);
    }
    return refusal(404);
}

// Turns the form's device identifier into the hashed owner key the store works with, and charges
// the device's rate limit. An empty result means that `reply` holds the refusal and the caller
// must return it. Malformed identifiers, and those shaped like offers, are refused before they are
// charged.
std::string RegistryService::deviceOwner(const Form& form, const std::string& address, const char* what, Reply& reply) {
    auto it = form.find("name");
    if (it == form.end() || !isDeviceId(it->second) || RegistryKeys::looksLikeOffer(it->second)) {
        reply = refused(400, what, address, "\"name\" is not a device identifier");
        return {};
    }
    std::string owner = keys_.ownerKey(it->second);
    if (owner.empty()) {
        reply = refused(500, what, address, "cannot hash the device identifier");
        return {};
    }
    // The limit is counted by reporter tag, the same value an offer carries, so a device's match
    // reports and its other requests draw on one allowance.
    if (!byDevice_.allow(RegistryKeys::reporterTag(owner), now())) {
        reply = limited(std::string(what) + " from device " + shortKey(owner));
        return {};
    }
    return owner;
}

Reply RegistryService::registerPlayer(const Form& form, const std::string& address) {
    Reply r;
    std::string owner = deviceOwner(form, address, "registration", r);
    if (owner.empty()) return r;
    auto alias = form.find("alias");
    if (alias == form.end() || !isPrintableText(alias->second, kAliasMaxChars))
        return refused(400, "registration", address, "alias is not 1 to 24 printable characters");
    switch (store_.registerPlayer(owner, alias->second, now())) {
        case StoreStatus::Ok:
            log("registered player " + shortKey(owner));
            return Reply{200, kOk};
        case StoreStatus::Failed: return refusal(503);
        default: return refused(403, "registration", address, "not stored");
    }
}

Reply RegistryService::uploadOwn(const Form& form, const std::string& address) {
    Reply r;
    std::string owner = deviceOwner(form, address, "upload", r);
    if (owner.empty()) return r;
    FighterRecord up;
    if (auto why = readUpload(form, up); !why.empty()) return refused(400, "upload", address, why);
    std::string why;
    // Stays at the new level when the fighter is not stored yet, so the cache is then told of one
    // level twice.
    int shownBefore = up.level;
    // The store calls this with the stored fighter, or null when there is none, and the answer
    // decides whether the write goes ahead. `why` and `shownBefore` are filled here and read after
    // the call.
    StoreStatus st = store_.writeOwnFighter(owner, up, now(), [&](const StoredFighter* stored) {
        why = checkOwnUpload(stored ? &stored->own : nullptr, stored ? &stored->record : nullptr, up, config_.rosterSize);
        if (stored) shownBefore = stored->record.level;
        return why.empty();
    });
    switch (st) {
        // Both levels are passed because a fighter that goes from 7 to 9 changes the lists near 7,
        // where it was, as well as those near 9.
        case StoreStatus::Ok: cache_.wrote(shownBefore, up.level); return Reply{200, kOk};
        case StoreStatus::Failed: return refusal(503);
        default:
            return refused(403, "upload", address,
                           "device " + shortKey(owner) + ", fighter \"" + up.fighterName + "\": " + (why.empty() ? "not stored" : why));
    }
}

// Takes a match result for another player's fighter. The form holds no device identifier: who
// reports, on which fighter and since when all come from the offer, so nothing else is looked at
// until readOffer() accepts it.
Reply RegistryService::reportResult(const Form& form, const std::string& address) {
    // at() cannot miss here, as handle() sends a form this way only after finding its "name".
    auto offer = keys_.readOffer(form.at("name"));
    if (!offer) return refused(403, "result report", address, "not an offer of this registry");
    const std::int64_t t = now();
    if (!byDevice_.allow(offer->reporter, t)) return limited("result report from device " + shortKey(offer->reporter));
    std::string who = "device " + shortKey(offer->reporter) + " on fighter " + std::to_string(offer->fighterId);
    // A little slack for clocks of several service processes.
    if (offer->offeredAt > t + 60'000) return refused(403, "result report", address, who + ": offer from the future");
    if (t - offer->offeredAt < config_.minMatchMs) return refused(403, "result report", address, who + ": sooner than a match");
    // Both bounds are inclusive: an offer exactly `minMatchMs` old, or exactly `offerLifetimeMs`
    // old, still passes.
    if (t - offer->offeredAt > config_.offerLifetimeMs) return refused(403, "result report", address, who + ": offer expired");
    FighterRecord up;
    if (auto why = readUpload(form, up); !why.empty()) return refused(400, "result report", address, who + ": " + why);
    std::string why;
    int shownBefore = up.level;
    StoreStatus st = store_.writeReportedResult(offer->reporter, offer->fighterId, offer->offeredAt, up, t,
                                                [&](const StoredFighter& stored) {
                                                    // A device must not report on its own fighter. The
                                                    // offer holds only a tag, so the stored owner is
                                                    // turned into its tag for the comparison.
                                                    if (RegistryKeys::reporterTag(stored.owner) == offer->reporter) {
                                                        why = "own fighter";
                                                        return false;
                                                    }
                                                    why = checkReportedResult(stored.record, up);
                                                    shownBefore = stored.record.level;
                                                    return why.empty();
                                                });
    switch (st) {
        case StoreStatus::Ok:
            cache_.wrote(shownBefore, up.level);
            log("result reported by " + who);
            return Reply{200, kOk};
        case StoreStatus::Failed: return refusal(503);
        case StoreStatus::NotFound: return refused(403, "result report", address, who + ": no such fighter");
        // An empty `why` means the check raised no objection and the store itself declined the
        // write, which is answered as a repeated report.
        default: return refused(403, "result report", address, who + ": " + (why.empty() ? "this match was already reported" : why));
    }
}

Reply RegistryService::ownRecord(const Form& form, const std::string& address) {
    Reply r;
    std::string owner = deviceOwner(form, address, "own record", r);
    if (owner.empty()) return r;
    auto fighter = form.find("fighter");
    if (fighter == form.end() || !isPrintableText(fighter->second, kFighterNameMaxChars))
        return refused(400, "own record", address, "fighter is not 1 to 32 printable characters");
    StoredFighter f;
    switch (store_.fighter(owner, fighter->second, f)) {
        case StoreStatus::Ok:
            // The client does not read `player_name` here; the device
            // identifier stays out of replies, and the own fighter is no offer.
            return Reply{200, recordDocument({{&f.record, std::string()}}), "application/json"};
        // Having no such fighter is a normal answer, a 200 with an empty list, and not a refusal.
        case StoreStatus::NotFound: return Reply{200, recordDocument({}), "application/json"};
        default: return refusal(503);
    }
}

// Gives the rows nearest to a level, shared by all callers with that target, from the cache or
// freshly read. Null means there is nothing to serve, and list() turns it into a 503.
std::shared_ptr<const ListCandidates> RegistryService::candidates(int target) {
    const std::int64_t t = now();
    bool refresh = false;
    auto held = cache_.find(target, t, refresh);
    // Past this point the caller has the refresh in hand, and each return below settles it with
    // the cache through put() or abandon().
    if (!refresh) return held;
    // Read before the query, so that put() gets a count older than the rows and a write during the
    // query shows as a difference.
    const std::uint64_t writes = cache_.writes();
    const int wanted = config_.listLimit + kListSpare;
    std::vector<StoredFighter> rows;
    if (store_.nearest(target, std::string(), wanted, rows) != StoreStatus::Ok) {
        cache_.abandon(target);
        return nullptr;
    }
    auto made = std::make_shared<ListCandidates>();
    made->madeAt = t;
    made->target = target;
    // `reach` is the largest level distance among the rows: levels 10, 12 and 15 around target 12
    // give 3. Fewer rows than asked for means the store has no more, which INT_MAX stands for.
    made->reach = static_cast<int>(rows.size()) < wanted ? INT_MAX : 0;
    made->rows.reserve(rows.size());
    for (auto& r : rows) {
        if (made->reach != INT_MAX)
            made->reach = std::max<long long>(made->reach, std::llabs(static_cast<long long>(r.record.level) - target));
        ListCandidate c;
        c.id = r.id;
        c.owner = std::move(r.owner);
        // The record's text is made once here, so that each list request only has to put its own
        // offer between head and tail.
        appendRecordHead(c.head, r.record);
        appendRecordTail(c.tail, r.record);
        made->rows.push_back(std::move(c));
    }
    cache_.put(made, writes);
    return made;
}

Reply RegistryService::list(const Form& form, const std::string& address) {
    Reply r;
    std::string owner = deviceOwner(form, address, "list", r);
    if (owner.empty()) return r;
    const std::int64_t t = now();
    const std::string tag = RegistryKeys::reporterTag(owner);
    int target = 1;
    // Without a cache, or without a target level for this owner, the store picks the opponents
    // directly.
    if (!cache_.enabled() || store_.targetLevel(owner, target) != StoreStatus::Ok) return listUncached(owner, tag, t);
    auto found = candidates(target);
    if (!found) return refusal(503);
    std::string out = "{\"Items\":[";
    out.reserve(found->rows.size() * 260);
    int taken = 0;
    bool skipped = false;
    // Offers are bound to the caller's tag, so they are written per request and never kept with
    // the shared rows. They go into the document unescaped.
    RegistryKeys::OfferWriter offers(keys_, tag);
    for (const ListCandidate& c : found->rows) {
        if (taken == config_.listLimit) break;
        // The cached rows are the same for every caller, so the caller's own fighters are still
        // among them and are left out here.
        if (c.owner == owner) {
            skipped = true;
            continue;
        }
        if (taken++) out.push_back(',');
        out.append(c.head);
        offers.append(out, c.id, t);
        out.append(c.tail);
    }
    // A caller that owns more of the candidates than the spare ones: the
    // list needs rows past the cached ones.
    if (taken < config_.listLimit && skipped && found->reach != INT_MAX) return listUncached(owner, tag, t);
    out.append("]}");
    return Reply{200, std::move(out), "application/json"};
}

Reply RegistryService::listUncached(const std::string& owner, const std::string& tag, std::int64_t t) {
    std::vector<StoredFighter> rows;
    if (store_.listOpponents(owner, config_.listLimit, rows) != StoreStatus::Ok) return refusal(503);
    std::vector<std::pair<const FighterRecord*, std::string>> doc;
    doc.reserve(rows.size());
    // Keeps pointers into `rows`, which therefore must not change or go away before
    // recordDocument() has run.
    for (auto& row : rows) doc.emplace_back(&row.record, keys_.makeOffer(tag, row.id, t));
    return Reply{200, recordDocument(doc), "application/json"};
}

}  // namespace vk::registry
