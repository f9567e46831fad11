#include "engine/store/settings_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/base/block_pool.h"
#include "engine/base/log.h"

namespace sf {

namespace {

// Marks a database file as ours ("SFL1"); a file with another id, or with
// tables but no id, belongs to someone else.
constexpr int kApplicationId = 0x53464C31;
constexpr int kSchemaVersion = 1;
constexpr int kDefaultBusyTimeoutMs = 2000;

// One row per key; a key holds exactly one of an integer and a text.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647),"
    " text_value TEXT,"
    " CHECK ((int_value IS NULL) <> (text_value IS NULL))"
    ") STRICT, WITHOUT ROWID";

// How the settings table reads back from the file: SQLite keeps the text of
// the statement that made it, less the "IF NOT EXISTS".
const std::string& expectedLayout() {
  static const std::string layout = [] {
    constexpr std::string_view kMade = kCreateTable;
    constexpr std::string_view kPrefix = "CREATE TABLE IF NOT EXISTS ";
    static_assert(kMade.substr(0, kPrefix.size()) == kPrefix);
    return "table settings CREATE TABLE " + std::string(kMade.substr(kPrefix.size()));
  }();
  return layout;
}

constexpr const char* kUpsert =
    "INSERT INTO settings (key, int_value, text_value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value, text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";
constexpr const char* kSelectAll = "SELECT key, int_value, text_value FROM settings ORDER BY key";

// The files SQLite may keep next to the database; they belong to it and move
// with it.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// True when the file is there, not empty and does not begin like an SQLite
// database. Such a file is set aside before SQLite touches it or its side
// files.
bool hasForeignHeader(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char head[sizeof kMagic] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n > 0 && std::memcmp(head, kMagic, n) != 0;
}

std::string oneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// A text in double quotes on one line: quotes, backslashes and control
// characters escaped.
std::string quotedOneLine(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += {'\\', c};
    else if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    else out += c;
  }
  return out + "\"";
}

// Renames without ever replacing an existing file. False with errno set.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without the flag: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // No hard links either (or a directory): check, then rename.
  if (fileExists(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves `path` and its side files to "<path>.corrupt-N" (and "-wal", ...)
// for the first N under which none of those names is taken. Returns the new
// name of the database file, or nullopt with `error` set.
std::optional<std::string> moveAside(const std::string& path, std::string& error) {
  for (int n = 1; n < 1000000; ++n) {
    const std::string target = fmt::format("{}.corrupt-{}", path, n);
    bool taken = fileExists(target);
    for (const char* side : kSideFiles) taken = taken || fileExists(target + side);
    if (taken) continue;
    if (fileExists(path) && !renameNoReplace(path, target)) {
      if (errno == EEXIST) continue;  // someone took the name just now
      error = fmt::format("cannot move {} to {}: {}", path, target, std::strerror(errno));
      return std::nullopt;
    }
    for (const char* side : kSideFiles) {
      if (!fileExists(path + side)) continue;
      if (!renameNoReplace(path + side, target + side)) {
        error = fmt::format("cannot move {}{} to {}{}: {}", path, side, target, side, std::strerror(errno));
        return std::nullopt;
      }
    }
    return target;
  }
  error = fmt::format("cannot move {} aside: no free name", path);
  return std::nullopt;
}

// A file path as the path of a "file:" URI: the characters a URI gives a
// meaning to are written as %XX.
std::string uriPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '%' || c == '?' || c == '#' || u < 0x21 || u >= 0x7f) out += fmt::format("%{:02X}", u);
    else out += c;
  }
  return out;
}

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    return *this;
  }

  int prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// How opening a file went: usable, unusable (moved aside and replaced), or
// failed for a reason that is not the file's fault (locked, out of memory,
// I/O trouble), in which case the file is left alone.
enum class Verdict { Ok, Unusable, Failed };

// Failures that are not the file's fault: the machine (memory, the disk, its
// I/O), another process holding a lock, an interrupted call. The file is then
// left alone. Every other refusal (not a database, damaged, a format this
// SQLite does not read, a schema it cannot parse, ...) is the file's own.
bool codeMeansNotTheFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

// An error code from opening the file itself: only these say the existing
// file is at fault (a missing folder gives CANTOPEN too, and is checked apart).
bool codeMeansUnusableFile(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// SQLite's memory comes from the engine's block pools, so that a commit in
// the middle of play (the money, the time stamp every ten seconds)
// allocates nothing once the pools are warm. Each block starts with its
// size, which SQLite asks for.
constexpr std::size_t kSizeHeader = 16;
void* sqliteMalloc(int n) {
  if (n <= 0) return nullptr;
  auto* p = static_cast<unsigned char*>(poolAllocate(static_cast<std::size_t>(n) + kSizeHeader));
  *static_cast<std::size_t*>(static_cast<void*>(p)) = static_cast<std::size_t>(n);
  return p + kSizeHeader;
}
void sqliteFree(void* p) {
  if (p) poolRelease(static_cast<unsigned char*>(p) - kSizeHeader);
}
int sqliteSize(void* p) {
  return p ? static_cast<int>(
                 *static_cast<std::size_t*>(static_cast<void*>(static_cast<unsigned char*>(p) - kSizeHeader)))
           : 0;
}
void* sqliteRealloc(void* p, int n) {
  if (!p) return sqliteMalloc(n);
  void* q = sqliteMalloc(n);
  if (!q) return nullptr;
  std::memcpy(q, p, static_cast<std::size_t>(std::min(sqliteSize(p), n)));
  sqliteFree(p);
  return q;
}
int sqliteRoundup(int n) { return (n + 7) & ~7; }
int sqliteInit(void*) { return SQLITE_OK; }
void sqliteShutdown(void*) {}

// Before SQLite's first use in the process; once it has started (another
// library opened a database first) it keeps its own allocator.
void useBlockPoolsForSqlite() {
  static bool done = false;
  if (done) return;
  done = true;
  static const sqlite3_mem_methods methods = {&sqliteMalloc,  &sqliteFree, &sqliteRealloc,  &sqliteSize,
                                              &sqliteRoundup, &sqliteInit, &sqliteShutdown, nullptr};
  reservePoolBlocks();
  sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
}

}  // namespace

struct SettingsStore::Impl {
  std::string path;
  sqlite3* db = nullptr;
  Statement upsert, remove, removeAll, begin, commit, rollback;

  // What the file holds, read once at open and kept up to date by every
  // write. Its entries and their texts come from the block pools, so that
  // the first write of a key (a new player's first purchase) takes no heap.
  using Text = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
  using Cached = std::variant<std::int32_t, Text>;
  std::map<Text, Cached, std::less<>, PoolAllocator<std::pair<const Text, Cached>>> cache;
  // Writes not yet committed: the value, or nullopt for a deletion, applied
  // after a full clear when `pendingClear` is set.
  // Kept sorted by key in the first `pendingCount` slots; the slots past it
  // keep their room for the next frame's writes, so that a frame writing
  // the same keys again allocates nothing. A slot holding a number or a
  // deletion keeps a text's room aside, for the next text written into it.
  struct Pending {
    std::string key;
    std::optional<StoreValue> value;
    std::string room;
  };
  std::vector<Pending> pendingSlots;
  std::size_t pendingCount = 0;
  bool pendingClear = false;

  // Slots with room for the game's keys and texts (a date is 19 characters),
  // taken when the store opens.
  Impl() {
    pendingSlots.resize(16);
    for (Pending& p : pendingSlots) {
      p.key.reserve(32);
      p.room.reserve(32);
    }
  }

  bool pendingEmpty() const { return pendingCount == 0; }
  void clearPending() { pendingCount = 0; }
  // The slot of `key` among the pending writes, made when missing.
  Pending& pendingSlot(std::string_view key) {
    auto end = pendingSlots.begin() + static_cast<std::ptrdiff_t>(pendingCount);
    auto at = std::lower_bound(pendingSlots.begin(), end, key,
                               [](const Pending& p, std::string_view k) { return p.key < k; });
    if (at != end && at->key == key) return *at;
    const auto index = at - pendingSlots.begin();
    if (pendingCount == pendingSlots.size()) pendingSlots.emplace_back();
    // The spare slot past the live ones moves into place with its room.
    std::rotate(pendingSlots.begin() + index, pendingSlots.begin() + static_cast<std::ptrdiff_t>(pendingCount),
                pendingSlots.begin() + static_cast<std::ptrdiff_t>(pendingCount) + 1);
    ++pendingCount;
    Pending& p = pendingSlots[static_cast<std::size_t>(index)];
    p.key.assign(key);
    return p;
  }
  // Sets a kept value in place, keeping a text's room.
  static void assignValue(Cached& into, std::int32_t v) { into = v; }
  static void assignValue(Cached& into, std::string_view v) {
    if (auto* s = std::get_if<Text>(&into)) s->assign(v);
    else into.emplace<Text>(v);
  }
  // Sets a pending write in place; a text goes into the room the slot keeps.
  static void setPending(Pending& p, std::int32_t v) {
    keepRoom(p);
    p.value = v;
  }
  static void setPending(Pending& p, std::string_view v) {
    if (p.value)
      if (auto* s = std::get_if<std::string>(&*p.value)) {
        s->assign(v);
        return;
      }
    p.room.assign(v);
    p.value.emplace(std::in_place_type<std::string>, std::move(p.room));
  }
  static void setPendingDeletion(Pending& p) {
    keepRoom(p);
    p.value.reset();
  }
  static void keepRoom(Pending& p) {
    if (p.value)
      if (auto* s = std::get_if<std::string>(&*p.value)) p.room = std::move(*s);
  }
  // The cause of the last failed commit, so that a commit failing frame after
  // frame for the same reason fills the log with one line, not sixty a second.
  std::string lastCommitError;

  ~Impl() { close(); }

  void close() {
    upsert = {};
    remove = {};
    removeAll = {};
    begin = {};
    commit = {};
    rollback = {};
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string dbError(const char* what) const {
    return oneLine(fmt::format("{}: {}", what, db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
  }

  // Runs a statement without results; returns the SQLite code.
  int exec(const char* sql) {
    Statement s;
    int rc = s.prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Runs a query with one integer result.
  int queryInt(const char* sql, int& out) {
    Statement s;
    int rc = s.prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int(s.get(), 0);
    return SQLITE_OK;
  }

  int queryText(const char* sql, std::string& out) {
    Statement s;
    int rc = s.prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    out = text != nullptr ? text : "";
    return SQLITE_OK;
  }

  Verdict fail(int rc, const char* what, std::string& reason) {
    reason = dbError(what);
    return codeMeansNotTheFile(rc) ? Verdict::Failed : Verdict::Unusable;
  }

  // How a file is opened: to play on (made when missing, fixed up), to
  // read only while another process may write it (through its write-ahead
  // log), or to read only while nobody can write it (nothing at all is made
  // beside it, not even the log's index).
  enum class Mode { ReadWrite, Read, ReadUnchanging };

  Verdict openFile(const std::string& filePath, std::string& reason, Mode mode = Mode::ReadWrite) {
    path = filePath;
    const bool writing = mode == Mode::ReadWrite;
    if (hasForeignHeader(path)) {
      reason = "not an SQLite database";
      return Verdict::Unusable;
    }
    useBlockPoolsForSqlite();
    int rc = SQLITE_OK;
    if (writing) {
      rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
      char* uri = sqlite3_mprintf("file:%s?mode=ro%s", uriPath(path).c_str(),
                                  mode == Mode::ReadUnchanging ? "&immutable=1" : "");
      rc = uri != nullptr ? sqlite3_open_v2(uri, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) : SQLITE_NOMEM;
      sqlite3_free(uri);
    }
    if (rc != SQLITE_OK) {
      reason = dbError("cannot open");
      // A missing folder is not the file's fault; an existing file that
      // cannot be opened is.
      return codeMeansUnusableFile(rc) && fileExists(path) ? Verdict::Unusable : Verdict::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be good, closing it must not write to it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);
    if (writing && sqlite3_db_readonly(db, "main") == 1) {
      reason = "the file cannot be written";
      return Verdict::Unusable;
    }

    std::string check;
    // The full check, not quick_check: that one does not see keys out of
    // order, and writes to such a table land beside the rows they replace.
    // The file is a few pages, so the full check costs nothing to speak of.
    if ((rc = queryText("PRAGMA integrity_check(1)", check)) != SQLITE_OK) return fail(rc, "integrity check", reason);
    if (check != "ok") {
      reason = oneLine("integrity check failed: " + check);
      return Verdict::Unusable;
    }

    // Known only now that the header has been read: a file whose write
    // version is one this SQLite does not write (header byte 18) is read-only.
    if (writing && sqlite3_db_readonly(db, "main") == 1) {
      reason = "the file is of a version that cannot be written";
      return Verdict::Unusable;
    }

    int appId = 0, version = 0, objects = 0;
    if ((rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt("PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = queryInt("SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK)
      return fail(rc, "reading the header", reason);
    const bool fresh = appId == 0 && version == 0 && objects == 0;
    if (!fresh && (appId != kApplicationId || version != kSchemaVersion)) {
      reason = fmt::format("not a settings database (application id {}, version {})", appId, version);
      return Verdict::Unusable;
    }

    if (!fresh) {
      // Our id and version, so exactly our table and nothing beside it. A
      // table whose rules were edited (a narrower range, a dropped check) or
      // a trigger or index someone added would refuse or change the game's
      // writes later, every commit failing; such a file is set aside now.
      std::string layout;
      if ((rc = queryText("SELECT coalesce(group_concat(type || ' ' || name || ' ' || coalesce(sql, ''), char(10)), '')"
                          " FROM sqlite_schema",
                          layout)) != SQLITE_OK)
        return fail(rc, "reading the table layout", reason);
      if (layout != expectedLayout()) {
        reason = "unexpected table layout";
        return Verdict::Unusable;
      }
    }

    if (!writing) {
      // A file with no table yet holds no keys.
      if (!fresh && (rc = load()) != SQLITE_OK) return fail(rc, "reading the settings", reason);
      // Everything is in memory now; the file is let go at once.
      close();
      return Verdict::Ok;
    }

    std::string journal;
    if ((rc = queryText("PRAGMA journal_mode=WAL", journal)) != SQLITE_OK)
      return fail(rc, "setting the journal mode", reason);
    if (journal != "wal") {
      reason = "the write-ahead log cannot be used (journal mode " + journal + ")";
      return Verdict::Failed;
    }
    if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "setting synchronous", reason);

    if (fresh) {
      // Another process (the store tool, the game) may be creating it too:
      // the write lock makes one of us do it, the other finds it done.
      if ((rc = exec("BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc, "creating the table", reason);
      int stillEmpty = 0;
      rc = queryInt("SELECT count(*) = 0 FROM sqlite_schema", stillEmpty);
      if (rc == SQLITE_OK && stillEmpty != 0) {
        if ((rc = exec(kCreateTable)) == SQLITE_OK &&
            (rc = exec(fmt::format("PRAGMA application_id={}", kApplicationId).c_str())) == SQLITE_OK)
          rc = exec(fmt::format("PRAGMA user_version={}", kSchemaVersion).c_str());
      }
      if (rc == SQLITE_OK) rc = exec("COMMIT");
      if (rc != SQLITE_OK) {
        Verdict v = fail(rc, "creating the table", reason);
        if (sqlite3_get_autocommit(db) == 0) exec("ROLLBACK");
        return v;
      }
      if ((rc = queryInt("PRAGMA application_id", appId)) != SQLITE_OK) return fail(rc, "reading the header", reason);
      if (appId != kApplicationId) {
        reason = "not a settings database";
        return Verdict::Unusable;
      }
    }

    if ((rc = prepareWrites()) != SQLITE_OK) {
      // Our id but not our table: a damaged file.
      reason = dbError("unexpected table layout");
      return codeMeansNotTheFile(rc) ? Verdict::Failed : Verdict::Unusable;
    }

    if ((rc = load()) != SQLITE_OK) return fail(rc, "reading the settings", reason);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Changing that setting marks every prepared statement stale, and a stale
    // one is compiled again by its next step, in play and with the heap; so
    // they are compiled again now.
    if ((rc = prepareWrites()) != SQLITE_OK) return fail(rc, "preparing the writes", reason);
    // A connection's first write transaction makes its page buffers (a roll
    // back lets them go again): an empty one now, so the first commit of play
    // finds them made. It writes nothing, and does not wait: if another
    // process holds the lock, the first commit makes them instead.
    sqlite3_busy_timeout(db, 0);
    if (stepOnce(begin) == SQLITE_OK && stepOnce(commit) != SQLITE_OK) stepOnce(rollback);
    sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);
    return Verdict::Ok;
  }

  int prepareWrites() {
    int rc = SQLITE_OK;
    if ((rc = upsert.prepare(db, kUpsert)) != SQLITE_OK || (rc = remove.prepare(db, kDelete)) != SQLITE_OK ||
        (rc = removeAll.prepare(db, kDeleteAll)) != SQLITE_OK ||
        (rc = begin.prepare(db, "BEGIN IMMEDIATE")) != SQLITE_OK || (rc = commit.prepare(db, "COMMIT")) != SQLITE_OK ||
        (rc = rollback.prepare(db, "ROLLBACK")) != SQLITE_OK)
      return rc;
    return SQLITE_OK;
  }

  int load() {
    cache.clear();
    Statement s;
    int rc = s.prepare(db, kSelectAll);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      const auto* k = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
      Text key(k != nullptr ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
      if (sqlite3_column_type(s.get(), 1) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(s.get(), 1);
        cache[std::move(key)] = static_cast<std::int32_t>(std::clamp<sqlite3_int64>(v, INT32_MIN, INT32_MAX));
      } else {
        const auto* t = static_cast<const char*>(sqlite3_column_blob(s.get(), 2));
        cache[std::move(key)].emplace<Text>(t != nullptr ? t : "",
                                            static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 2)));
      }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  static int stepOnce(Statement& s) {
    const int rc = sqlite3_step(s.get());
    s.reset();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  }

  int writePending() {
    int rc = SQLITE_OK;
    if (pendingClear && (rc = stepOnce(removeAll)) != SQLITE_OK) return rc;
    for (std::size_t n = 0; n < pendingCount; ++n) {
      const std::string& key = pendingSlots[n].key;
      const std::optional<StoreValue>& value = pendingSlots[n].value;
      if (!value) {
        sqlite3_bind_text64(remove.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        rc = stepOnce(remove);
      } else if (const auto* i = std::get_if<std::int32_t>(&*value)) {
        sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert.get(), 2, *i);
        sqlite3_bind_null(upsert.get(), 3);
        rc = stepOnce(upsert);
      } else {
        const auto& text = std::get<std::string>(*value);
        sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_null(upsert.get(), 2);
        sqlite3_bind_text64(upsert.get(), 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        rc = stepOnce(upsert);
      }
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }

  bool commitPending() {
    if (!pendingClear && pendingEmpty()) return true;
    if (db == nullptr) {
      clearPending();
      pendingClear = false;
      return true;
    }
    int rc = stepOnce(begin);
    if (rc == SQLITE_OK) rc = writePending();
    if (rc == SQLITE_OK) rc = stepOnce(commit);
    if (rc != SQLITE_OK) {
      const std::string cause = oneLine(sqlite3_errmsg(db));
      if (sqlite3_get_autocommit(db) == 0) stepOnce(rollback);
      if (cause != lastCommitError)
        Log::error(fmt::format("settings store: cannot commit {} write(s) to {}: {}",
                               pendingCount + (pendingClear ? 1 : 0), path, cause));
      lastCommitError = cause;
      return false;
    }
    clearPending();
    pendingClear = false;
    lastCommitError.clear();
    return true;
  }

  // `value` is an int32 or a text.
  template <typename T>
  void write(std::string_view key, const T& value) {
    auto it = cache.find(key);
    if (it != cache.end()) {
      bool same = false;
      if constexpr (std::is_same_v<T, std::int32_t>) {
        const auto* held = std::get_if<std::int32_t>(&it->second);
        same = held && *held == value;
      } else {
        const auto* held = std::get_if<Text>(&it->second);
        same = held && std::string_view(*held) == value;
      }
      if (same) return;  // nothing changes
    }
    setPending(pendingSlot(key), value);
    if (it == cache.end())
      it = cache.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key), std::tuple<>());
    assignValue(it->second, value);
  }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::~SettingsStore() {
  // The last writes go in here. Nothing may leave a destructor, so a failure
  // that throws (out of memory) is reported on standard error instead.
  try {
    impl_->commitPending();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "settings store: the last writes are not saved: %s\n", e.what());
  }
  impl_->close();
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& path, std::string* error) {
  auto setError = [&](const std::string& e) {
    if (error != nullptr) *error = oneLine(e);
  };

  // Side files without their database would be taken for part of a new one.
  if (!fileExists(path)) {
    bool orphans = false;
    for (const char* side : kSideFiles) orphans = orphans || fileExists(path + side);
    if (orphans) {
      std::string moveError;
      auto moved = moveAside(path, moveError);
      if (!moved) {
        setError(fmt::format("settings store {}: {}", path, moveError));
        return nullptr;
      }
      Log::warning(
          fmt::format("settings store: {} was missing but its journal files were there; moved them "
                      "aside next to {}",
                      path, *moved));
    }
  }

  auto impl = std::make_unique<Impl>();
  std::string reason;
  Verdict v = impl->openFile(path, reason);
  if (v == Verdict::Unusable) {
    impl->close();
    std::string moveError;
    auto moved = moveAside(path, moveError);
    if (!moved) {
      setError(fmt::format("settings store {} is unusable ({}) and {}", path, reason, moveError));
      return nullptr;
    }
    Log::warning(fmt::format("settings store: {} could not be used ({}); moved it aside to {} and started empty", path,
                             reason, *moved));
    impl = std::make_unique<Impl>();
    v = impl->openFile(path, reason);
  }
  if (v != Verdict::Ok) {
    setError(fmt::format("settings store {}: {}", path, reason));
    return nullptr;
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::openToRead(const std::string& path, bool unchanging, std::string* error) {
  if (!fileExists(path)) return inMemory();
  // A write-ahead log left with frames in it (a game killed before it folded
  // the log in) holds committed writes: the file alone is not the store then.
  struct stat log {};
  if (::stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0) unchanging = false;
  auto impl = std::make_unique<Impl>();
  std::string reason;
  const Verdict v = impl->openFile(path, reason, unchanging ? Impl::Mode::ReadUnchanging : Impl::Mode::Read);
  if (v != Verdict::Ok) {
    if (error != nullptr)
      *error = oneLine(fmt::format("settings store {} {}: {}", path,
                                   v == Verdict::Unusable ? "is unusable" : "cannot be read", reason));
    return nullptr;
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<Impl>()));
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
  return std::string(viewString(key, fallback));
}

std::string_view SettingsStore::viewString(std::string_view key, std::string_view fallback) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return fallback;
  const auto* v = std::get_if<Impl::Text>(&it->second);
  return v != nullptr ? std::string_view(*v) : fallback;
}

bool SettingsStore::hasKey(std::string_view key) const { return impl_->cache.contains(key); }

void SettingsStore::setInt(std::string_view key, std::int32_t value) { impl_->write(key, value); }

void SettingsStore::setString(std::string_view key, std::string_view value) { impl_->write(key, value); }

void SettingsStore::deleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return;
  impl_->cache.erase(it);
  Impl::setPendingDeletion(impl_->pendingSlot(key));
}

void SettingsStore::deleteAll() {
  impl_->cache.clear();
  impl_->clearPending();
  impl_->pendingClear = true;
}

std::map<std::string, StoreValue> SettingsStore::all() const {
  std::map<std::string, StoreValue> out;
  for (const auto& [key, value] : impl_->cache) {
    if (const auto* text = std::get_if<Impl::Text>(&value))
      out.emplace(std::string(key), StoreValue(std::in_place_type<std::string>, *text));
    else out.emplace(std::string(key), std::get<std::int32_t>(value));
  }
  return out;
}

bool SettingsStore::commitFrame() { return impl_->commitPending(); }

bool SettingsStore::save() {
  if (!impl_->commitPending()) return false;
  if (impl_->db != nullptr) {
    // The writes are durable once committed; folding the log into the main
    // file only keeps it small. A reader holding it open may make it wait.
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
      Log::warning(
          fmt::format("settings store: checkpoint of {} failed: {}", impl_->path, oneLine(sqlite3_errmsg(impl_->db))));
  }
  return true;
}

void SettingsStore::setBusyTimeout(int milliseconds) {
  if (impl_->db != nullptr) sqlite3_busy_timeout(impl_->db, milliseconds);
}

std::size_t SettingsStore::pendingWrites() const { return impl_->pendingCount + (impl_->pendingClear ? 1 : 0); }

std::string SettingsStore::describePendingWrites() const {
  std::string out = impl_->pendingClear ? "cleared all keys" : "";
  for (std::size_t n = 0; n < impl_->pendingCount; ++n) {
    const std::string& key = impl_->pendingSlots[n].key;
    const std::optional<StoreValue>& value = impl_->pendingSlots[n].value;
    if (!out.empty()) out += ", ";
    if (!value) out += "deleted " + key;
    else if (const auto* i = std::get_if<std::int32_t>(&*value)) out += fmt::format("{}={}", key, *i);
    else out += key + "=" + quotedOneLine(std::get<std::string>(*value));
  }
  return out;
}

const std::string& SettingsStore::lastCommitError() const { return impl_->lastCommitError; }

const std::string& SettingsStore::path() const { return impl_->path; }

namespace {
SettingsStore* g_store = nullptr;
}

SettingsStore& store() {
  if (g_store != nullptr) return *g_store;
  // Game code never finds the store missing: without one set, writes go to a
  // store in memory that lives as long as the process.
  static const std::unique_ptr<SettingsStore> fallback = SettingsStore::inMemory();
  return *fallback;
}

void setStore(SettingsStore* s) { g_store = s; }

}  // namespace sf
