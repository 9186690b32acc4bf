/*
 * Rewrites Jet SQL into a form SQLite takes, and reads facts back from statements: the schema one
 * writes to, the column a parameter fills, a select that also returns the rowid. The text is cut
 * into tokens that join back into the same text, and the passes of translate edit them in place. A
 * removed token keeps its slot with empty text, so indexes found earlier stay valid from pass to
 * pass. The passes depend on their order, as later ones look for what earlier ones leave.
 * Schema-qualified targets written by translate are recognised again by writtenSchema and
 * parameterTargets.
 */
#include "platform/jet/internal/translate.h"

#include "platform/jet/jet.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace jet::detail {
namespace {

// Name is an identifier in double quotes, backticks or brackets; String is text in single quotes
// alone. Keywords, bare identifiers, numbers and parameters are all Word.
enum class Kind { Space, Word, Name, String, Punct };

struct Token {
    Kind kind;
    // Exactly as in the source, quotes included. Empty text marks a token as removed, while its
    // kind stays as it was.
    std::string text;
};

bool isWordByte(unsigned char c)
{
    // The dot keeps schema.table and 1.5 in one word and makes s.* the word "s." followed by a
    // star. The colon and question mark let :name and ? come out as words, and bytes from 0x80 up
    // keep UTF-8 letters whole.
    return std::isalnum(c) || c == '_' || c == '$' || c == ':' || c == '?' || c == '.' || c >= 0x80;
}

// Splits SQL so that nothing inside quotes or brackets is ever rewritten.
std::vector<Token> tokenize(const std::string& sql)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < sql.size()) {
        unsigned char c = sql[i];
        // One byte is taken in every case, so the loop always advances and a punctuation token is
        // a single character: <= gives two tokens.
        std::size_t j = i + 1;
        Kind kind;
        if (std::isspace(c)) {
            while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j])))
                ++j;
            kind = Kind::Space;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : char(c);
            while (j < sql.size()) {
                if (sql[j] == close) {
                    // A doubled quote stands for one quote inside the text, so 'it''s' stays one
                    // token. Brackets have no such escape and end at the first ]. With no closing
                    // quote the token runs to the end of the input.
                    if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = c == '\'' ? Kind::String : Kind::Name;
        } else if (isWordByte(c)) {
            // A word may run into a quoted part: T.[x], [a].[b] are split at the quotes.
            while (j < sql.size() && isWordByte(static_cast<unsigned char>(sql[j])))
                ++j;
            kind = Kind::Word;
        } else {
            kind = Kind::Punct;
        }
        out.push_back({kind, sql.substr(i, j - i)});
        i = j;
    }
    return out;
}

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string upper(const std::string& s)
{
    std::string u = s;
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return u;
}

// The word has to be passed in capitals, since just the token is converted. A quoted name such as
// [From] does not match, because its kind is Name.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Kind::Word && upper(t.text) == word;
}

// Index of the next token that is not blank (nor already removed), from i on.
std::size_t nextSolid(const std::vector<Token>& t, std::size_t i)
{
    // Returns an index at or past t.size() when nothing solid is left, so callers compare with >=
    // before they read the token.
    while (i < t.size() && (t[i].kind == Kind::Space || t[i].text.empty()))
        ++i;
    return i;
}

// A name is adjacent word and quoted tokens: T.[x], [a].[b], schema.table.
std::size_t nameEnd(const std::vector<Token>& t, std::size_t i)
{
    // Blanks and punctuation end the name. The result equals i when no name starts there, which
    // withRowid uses as its test.
    std::size_t j = i;
    while (j < t.size() && (t[j].kind == Kind::Word || t[j].kind == Kind::Name))
        ++j;
    return j;
}

// Takes the half-open range [from, to) and clamps it to the token list, so a start past the end
// gives an empty string. Removed tokens add nothing.
std::string joined(const std::vector<Token>& t, std::size_t from, std::size_t to)
{
    std::string s;
    for (std::size_t k = from; k < to && k < t.size(); ++k)
        s += t[k].text;
    return s;
}

// The text of a quoted literal, its doubled quotes read back as one.
std::string stripLiteral(const std::string& s)
{
    // Text without an outer ' or " comes back unchanged, brackets and backticks included; unquote
    // deals with those itself.
    if (s.size() < 2 || (s.front() != '"' && s.front() != '\''))
        return s;
    const char quote = s.front();
    std::string text;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        text += s[i];
        // The first quote of a pair has been copied, so the second is skipped: 'it''s' becomes
        // it's.
        if (s[i] == quote && s[i + 1] == quote)
            ++i;
    }
    return text;
}

// UPDATE a INNER JOIN b ON c SET b.x = v, ... [WHERE w]
//   -> UPDATE b SET x = v, ... FROM a WHERE (c) [AND (w)]
// The updated table is the one the first assignment names.
void rewriteUpdateJoin(std::vector<Token>& t, std::size_t update)
{
    // Nothing is changed until INNER, JOIN, ON and SET have all been found; an UPDATE of another
    // shape leaves through one of the early returns untouched.
    std::size_t a = nextSolid(t, update + 1);
    std::size_t aEnd = nameEnd(t, a);
    std::size_t k = nextSolid(t, aEnd);
    if (k >= t.size() || !isWord(t[k], "INNER"))
        return;
    std::size_t join = nextSolid(t, k + 1);
    if (join >= t.size() || !isWord(t[join], "JOIN"))
        return;
    std::size_t b = nextSolid(t, join + 1);
    std::size_t bEnd = nameEnd(t, b);
    std::size_t on = nextSolid(t, bEnd);
    if (on >= t.size() || !isWord(t[on], "ON"))
        return;
    std::size_t set = on + 1, where = t.size();
    while (set < t.size() && !isWord(t[set], "SET"))
        ++set;
    int depth = 0;
    // Counting parentheses keeps the WHERE of a subquery inside an assigned value from being taken
    // for the statement's own.
    for (std::size_t i = set; i < t.size(); ++i) {
        depth += t[i].text == "(" ? 1 : t[i].text == ")" ? -1 : 0;
        if (depth == 0 && isWord(t[i], "WHERE")) {
            where = i;
            break;
        }
    }
    if (set >= t.size())
        return;
    const std::string nameA = unquote(joined(t, a, aEnd)), nameB = unquote(joined(t, b, bEnd));
    // Assignments: drop the table's prefix from each target column.
    std::string target;
    // True at the start and after each comma outside parentheses, until the first name is seen.
    // Names right of the equals sign therefore keep their prefix: in SET b.x = a.y just b.x is
    // shortened.
    bool atTarget = true;
    depth = 0;
    for (std::size_t i = set + 1; i < where; ++i) {
        if (t[i].text == "(")
            ++depth;
        else if (t[i].text == ")")
            --depth;
        else if (depth == 0 && t[i].text == ",")
            atTarget = true;
        else if (atTarget && (t[i].kind == Kind::Word || t[i].kind == Kind::Name)) {
            std::size_t e = nameEnd(t, i);
            std::string column = joined(t, i, e);
            std::size_t dot = column.rfind('.');
            // The last dot may lie inside quotes. When the column ends in a closing ] or ", the
            // dot separates table and column just if an opening quote follows it: b.[x] is split,
            // [a.b] is left whole, and [b].x is split because it ends bare.
            if (dot != std::string::npos &&
                ((column.back() != ']' && column.back() != '"') || column[dot + 1] == '[' || column[dot + 1] == '"')) {
                std::string table = unquote(column.substr(0, dot));
                if (target.empty())
                    target = table;
                // The name may span several tokens, so all are emptied and the bare column goes
                // into the first one.
                for (std::size_t z = i; z < e; ++z)
                    t[z].text.clear();
                t[i].text = column.substr(dot + 1);
            }
            atTarget = false;
            i = e - 1;
        }
    }
    // With no prefix on the assigned columns, the joined table is taken as the one to update.
    if (target.empty())
        target = nameB;
    const std::string other = target == nameA ? nameB : nameA;
    // Both texts have to be read before the loop below empties their tokens.
    const std::string condition = joined(t, on + 1, set);
    const std::string filter = where < t.size() ? joined(t, where + 1, t.size()) : "";
    // Keeps the stretch from SET up to WHERE and empties the rest after UPDATE. With a and b
    // joined on a.id = b.id, SET b.x = a.y WHERE a.z > 1 ends as UPDATE b SET x = a.y FROM a WHERE
    // (a.id = b.id) AND (a.z > 1), apart from quoting and blanks.
    for (std::size_t z = a; z < t.size(); ++z)
        if (z < set || z >= where)
            t[z].text.clear();
    t[a].text = quoteName(target) + " ";
    std::string tail = " FROM " + quoteName(other) + " WHERE (" + condition + ")";
    if (!filter.empty())
        tail += " AND (" + filter + ")";
    // The whole tail is one token, so its FROM and WHERE can't be found by isWord. This has to
    // remain the last pass that looks at tokens.
    t.push_back({Kind::Punct, tail});
}

} // namespace

// Only an outer pair of quotes is removed; a bare or schema-qualified name such as s."t" is
// returned as it is. Doubled quotes are read back for double-quoted names, through stripLiteral.
std::string unquote(const std::string& name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return stripLiteral(name);
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '`' && name.back() == '`')))
        return name.substr(1, name.size() - 2);
    return name;
}

namespace {

// DISTINCTROW: the tables the programs use it on have keys, so it changes nothing.
void dropDistinctRow(std::vector<Token>& t)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        if (isWord(t[i], "DISTINCTROW")) {
            // The blank after the word goes too. takeTop, which runs next, then finds TOP directly
            // after SELECT in SELECT DISTINCTROW TOP 5.
            t[i].text.clear();
            std::size_t n = i + 1;
            if (n < t.size() && t[n].kind == Kind::Space)
                t[n].text.clear();
        }
}

// SELECT [DISTINCT] TOP n: the n, taken out, to become LIMIT n at the end.
std::optional<std::string> takeTop(std::vector<Token>& t)
{
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "SELECT"))
            continue;
        std::size_t k = nextSolid(t, i + 1);
        if (k < t.size() && isWord(t[k], "DISTINCT"))
            k = nextSolid(t, k + 1);
        if (k < t.size() && isWord(t[k], "TOP")) {
            std::size_t n = nextSolid(t, k + 1);
            // The count has to be a single word, such as 10 or a parameter; otherwise TOP stays in
            // the text and no limit is returned.
            if (n < t.size() && t[n].kind == Kind::Word) {
                std::string limit = t[n].text;
                for (std::size_t z = k; z <= n; ++z)
                    t[z].text.clear();
                return limit;
            }
        }
        // The search ends at the first SELECT, whether or not it has a TOP.
        return std::nullopt;
    }
    return std::nullopt;
}

// DELETE * FROM
void dropDeleteStar(std::vector<Token>& t, std::size_t first)
{
    if (!isWord(t[first], "DELETE"))
        return;
    // redirectTarget expects FROM as the next solid token after DELETE, so the star has to be gone
    // before it runs.
    std::size_t k = nextSolid(t, first + 1);
    if (k < t.size() && t[k].text == "*")
        t[k].text.clear();
}

// The table an INSERT INTO or DELETE FROM writes, and the schema it lies in.
struct Target {
    std::size_t at, end; // its tokens
    std::string table;
    // SQLite's name for the connection's own database. A target in it is written without a schema.
    std::string schema = "main";
};

// Finds the target of INSERT INTO / DELETE FROM / UPDATE; an IN "<file>" after it (past an optional
// column list) becomes an attached schema, and the target is written schema-qualified.
std::optional<Target> redirectTarget(std::vector<Token>& t, std::size_t first, const TranslateContext& context)
{
    // The token count stands for "no target found", the result for statements other than INSERT
    // INTO, DELETE FROM and UPDATE.
    std::size_t at = t.size();
    const bool update = isWord(t[first], "UPDATE");
    const char* keyword = isWord(t[first], "INSERT") ? "INTO" : isWord(t[first], "DELETE") ? "FROM" : nullptr;
    if (keyword) {
        std::size_t k = nextSolid(t, first + 1);
        if (k < t.size() && isWord(t[k], keyword))
            at = nextSolid(t, k + 1);
    } else if (update) {
        at = nextSolid(t, first + 1);
    }
    if (at >= t.size())
        return std::nullopt;
    Target target{at, nameEnd(t, at), {}, "main"};
    // UPDATE t IN "<file>" SET ...; any other UPDATE is left to its own rewriting.
    if (update && (nextSolid(t, target.end) >= t.size() || !isWord(t[nextSolid(t, target.end)], "IN")))
        return std::nullopt;
    target.table = unquote(joined(t, target.at, target.end));
    std::size_t k = nextSolid(t, target.end);
    if (k < t.size() && t[k].text == "(") {
        while (k < t.size() && t[k].text != ")")
            ++k;
        k = nextSolid(t, k + 1);
    }
    if (k < t.size() && isWord(t[k], "IN")) {
        std::size_t f = nextSolid(t, k + 1);
        // A quoted text after IN is a file. An opening parenthesis, as in an ordinary IN (...)
        // list, or a bracketed name does not match and stays.
        if (f < t.size() && (t[f].kind == Kind::Name || t[f].kind == Kind::String) && t[f].text.front() != '[') {
            target.schema = context.attach(stripLiteral(t[f].text));
            for (std::size_t z = k; z <= f; ++z)
                t[z].text.clear();
            // One blank remains where the file name stood, so the words around it can't run
            // together.
            t[f] = {Kind::Space, " "};
        }
    }
    for (std::size_t z = target.at; z < target.end; ++z)
        t[z].text.clear();
    // The full name moves into the first token of the old one. nameInsertedColumns later appends
    // its column list to this same token.
    t[target.at].text = (target.schema == "main" ? "" : target.schema + ".") + quoteName(target.table);
    return target;
}

// INSERT INTO t SELECT * | s.* FROM ...: the columns named, matched by name, since SQLite
// matches them by position.
void nameInsertedColumns(std::vector<Token>& t, std::size_t first, const Target& target, const TranslateContext& context,
                         const std::map<std::string, std::string>& sourceSchemas)
{
    std::size_t s = nextSolid(t, target.end);
    // A statement that already lists its target columns has a parenthesis here instead of SELECT
    // and is left alone.
    if (!isWord(t[first], "INSERT") || s >= t.size() || !isWord(t[s], "SELECT"))
        return;
    std::size_t star = nextSolid(t, s + 1);
    std::string source;
    std::size_t starEnd = star + 1;
    bool starList = false;
    if (star < t.size() && t[star].text == "*") {
        starList = true;
    } else if (star < t.size()) {
        std::size_t e = nameEnd(t, star);
        std::string whole = joined(t, star, e);
        // For s.* the tokenizer gives "s." and a star, for [s].* it gives [s], a dot and a star;
        // both join to a name ending in a dot, which is cut off to get the source.
        if (e < t.size() && t[e].text == "*" && whole.size() > 1 && whole.back() == '.') {
            source = unquote(whole.substr(0, whole.size() - 1));
            starList = true;
            starEnd = e + 1;
        }
    }
    if (!starList)
        return;
    std::size_t from = nextSolid(t, starEnd);
    if (source.empty() && from < t.size() && isWord(t[from], "FROM")) {
        std::size_t n = nextSolid(t, from + 1);
        std::size_t e = nameEnd(t, n);
        std::size_t after = nextSolid(t, e);
        // A comma after the first table means that * covers several tables, so the source stays
        // empty and the statement is kept as written.
        if (after >= t.size() || t[after].text != ",") {
            source = unquote(joined(t, n, e));
            // redirectSources has already replaced a table from another file by schema and quoted
            // name. Comparing with that spelling gives back the plain name, the key under which
            // its schema is stored.
            for (const auto& [table, schema] : sourceSchemas)
                if (joined(t, n, e) == schema + "." + quoteName(table))
                    source = table;
        }
    }
    const auto sourceSchema = sourceSchemas.find(source);
    std::vector<std::string> targetColumns = context.columns(target.schema, target.table);
    std::vector<std::string> sourceColumns =
        context.columns(sourceSchema == sourceSchemas.end() ? "main" : sourceSchema->second, source);
    // The same columns in the same order match by position as they are: kept as *, a copy
    // into an empty table goes record for record.
    if (source.empty() || targetColumns.empty() || sourceColumns.empty() || targetColumns == sourceColumns)
        return;
    std::string into = "(", list;
    // Goes by the target's order and keeps the columns both sides have. With target columns id,
    // name, note and source columns name, id, s the source, the result is (id, name) and SELECT
    // s.id, s.name; note is left out of the insert.
    for (const auto& c : targetColumns) {
        if (std::find(sourceColumns.begin(), sourceColumns.end(), c) == sourceColumns.end())
            continue;
        if (into.size() > 1) {
            into += ", ";
            list += ", ";
        }
        into += quoteName(c);
        list += quoteName(source) + "." + quoteName(c);
    }
    into += ") ";
    for (std::size_t z = star; z < starEnd; ++z)
        t[z].text.clear();
    t[star].text = list;
    t[target.at].text += " " + into;
}

// FROM a IN "<file>", b IN "<file>", JOIN c IN "<file>": Jet's tables of another file. Each file
// is attached and its table written schema-qualified; returns the schema of each such table.
std::map<std::string, std::string> redirectSources(std::vector<Token>& t, const TranslateContext& context)
{
    std::map<std::string, std::string> schemas;
    // One flag per open parenthesis tells whether a table list is being read. A subquery starts
    // with its own false, and closing it brings back the state of the query around it.
    std::vector<bool> inFrom{false}; // per depth of parentheses
    std::size_t previous = t.size();   // the last solid token
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::Space || t[i].text.empty())
            continue;
        const std::size_t before = previous;
        previous = i;
        if (t[i].text == "(" || t[i].text == ")") {
            if (t[i].text == "(")
                inFrom.push_back(false);
            else if (inFrom.size() > 1)
                inFrom.pop_back();
            continue;
        }
        if (isWord(t[i], "FROM") || isWord(t[i], "JOIN")) {
            inFrom.back() = true;
            continue;
        }
        for (const char* end : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "SELECT", "SET", "VALUES", "ON", "LIMIT"})
            if (isWord(t[i], end))
                inFrom.back() = false;
        // A table name counts as a source when it directly follows FROM, JOIN or a comma within a
        // table list. An alias or a column in a condition fails this test, so an IN after it is
        // not read as a file.
        if (!inFrom.back() || (t[i].kind != Kind::Word && t[i].kind != Kind::Name) || before >= t.size() ||
            !(isWord(t[before], "FROM") || isWord(t[before], "JOIN") || t[before].text == ","))
            continue;
        const std::size_t e = nameEnd(t, i);
        const std::size_t k = nextSolid(t, e);
        if (k >= t.size() || !isWord(t[k], "IN"))
            continue;
        const std::size_t f = nextSolid(t, k + 1);
        if (f >= t.size() || (t[f].kind != Kind::Name && t[f].kind != Kind::String) || t[f].text.front() == '[')
            continue;
        const std::string table = unquote(joined(t, i, e));
        const std::string schema = context.attach(stripLiteral(t[f].text));
        for (std::size_t z = i; z <= f; ++z)
            t[z].text.clear();
        t[i].text = schema + "." + quoteName(table);
        schemas[table] = schema;
        // Jumps past the emptied tokens, so the file name isn't examined as a table of its own.
        previous = f;
        i = f;
    }
    return schemas;
}

} // namespace

std::string translate(const std::string& sql, const TranslateContext& context)
{
    std::vector<Token> t = tokenize(sql);
    const std::size_t first = nextSolid(t, 0);
    // Blank input has no statement to rewrite and goes back unchanged.
    if (first >= t.size())
        return sql;
    dropDistinctRow(t);
    const std::optional<std::string> limit = takeTop(t);
    dropDeleteStar(t, first);
    const auto target = redirectTarget(t, first, context);
    const std::map<std::string, std::string> sourceSchemas = redirectSources(t, context);
    if (target)
        nameInsertedColumns(t, first, *target, context, sourceSchemas);
    if (isWord(t[first], "UPDATE"))
        rewriteUpdateJoin(t, first);

    std::string out = joined(t, 0, t.size());
    if (limit) {
        // Trailing blanks and semicolons are cut first, because LIMIT must stand inside the
        // statement: SELECT TOP 10 * FROM t; ends in FROM t LIMIT 10.
        std::size_t end = out.find_last_not_of(" \t\r\n;");
        out = out.substr(0, end + 1) + " LIMIT " + *limit;
    }
    return out;
}

std::string writtenSchema(const std::string& sql)
{
    const std::vector<Token> t = tokenize(sql);
    std::size_t k = nextSolid(t, 0);
    if (k >= t.size())
        return "main";
    const char* keyword = isWord(t[k], "INSERT") ? "INTO" : isWord(t[k], "DELETE") ? "FROM" : nullptr;
    if (keyword) {
        k = nextSolid(t, k + 1);
        if (k >= t.size() || !isWord(t[k], keyword))
            return "main";
    } else if (!isWord(t[k], "UPDATE")) {
        return "main";
    }
    k = nextSolid(t, k + 1);
    // schema."table" as the translation writes an attached target
    if (k + 1 < t.size() && t[k].kind == Kind::Word && t[k].text.size() > 1 && t[k].text.back() == '.' &&
        t[k + 1].kind == Kind::Name)
        return t[k].text.substr(0, t[k].text.size() - 1);
    return "main";
}

ParameterTargets parameterTargets(const std::string& sql)
{
    ParameterTargets out;
    std::vector<Token> t = tokenize(sql);
    std::size_t first = nextSolid(t, 0);
    if (first >= t.size())
        return out;
    const bool insert = isWord(t[first], "INSERT"), update = isWord(t[first], "UPDATE");
    if (!insert && !update)
        return out;
    std::size_t n = nextSolid(t, first + 1);
    if (insert) {
        if (n >= t.size() || !isWord(t[n], "INTO"))
            return out;
        n = nextSolid(t, n + 1);
    }
    std::size_t e = nameEnd(t, n);
    std::string name = joined(t, n, e);
    // schema."table" as the translation writes it, or schema.[table]
    std::size_t dot = name.find_first_of(".");
    // The part before the first dot is a schema just when it is bare and a quoted name follows:
    // att."t" gives att and t. In other cases the whole name is kept as the table.
    if (dot != std::string::npos && name.front() != '[' && name.front() != '"' && dot + 1 < name.size() &&
        (name[dot + 1] == '[' || name[dot + 1] == '"')) {
        out.schema = name.substr(0, dot);
        name = name.substr(dot + 1);
    }
    out.table = unquote(name);
    // Ignores tokens that aren't parameters, so the loops below can pass it whatever they meet.
    // positional and positionalIndex grow together, and a ? without a column of its own still gets
    // an entry, which keeps the lists in step with the ? marks. Index -1 means that no position is
    // given.
    auto record = [&](const Token& tok, const std::string& column, int index) {
        if (tok.text == "?") {
            out.positional.push_back(column);
            out.positionalIndex.push_back(index);
        } else if (tok.text.size() > 1 && tok.text[0] == ':') {
            out.named.push_back({tok.text.substr(1), column});
        }
    };
    auto other = [&](const Token& tok) { record(tok, "", -1); };
    std::size_t k = nextSolid(t, e);
    if (insert) {
        std::vector<std::string> columns;
        if (k < t.size() && t[k].text == "(") {
            for (k = k + 1; k < t.size() && t[k].text != ")"; ++k)
                if (t[k].kind == Kind::Word || t[k].kind == Kind::Name)
                    columns.push_back(unquote(t[k].text));
            k = nextSolid(t, k + 1);
        } else {
            out.allColumns = true;
        }
        // An INSERT that takes its rows from a SELECT ends here with an empty result, the table
        // name dropped as well.
        if (k >= t.size() || !isWord(t[k], "VALUES"))
            return {};
        int depth = 0, item = 0;
        for (std::size_t i = k + 1; i < t.size(); ++i) {
            const std::string& x = t[i].text;
            if (x == "(") {
                // Each row of VALUES starts counting its items from 0 again; parentheses deeper
                // inside a value leave the count alone.
                if (++depth == 1)
                    item = 0;
                continue;
            }
            if (x == ")") {
                --depth;
                continue;
            }
            if (depth == 1 && x == ",") {
                ++item;
                continue;
            }
            if (t[i].kind == Kind::Space || x.empty())
                continue;
            // A whole item: the parameter alone between separators.
            std::size_t before = i - 1, after = nextSolid(t, i + 1);
            // Stops at VALUES at the latest, so the index can't run below zero.
            while (t[before].kind == Kind::Space)
                --before;
            // For INSERT INTO t (a, b) VALUES (?, f(?)) the first ? stands between ( and a comma
            // and gets column a. The second lies at depth 2 and gets an empty name, as its value
            // isn't stored as it is.
            bool whole = depth == 1 && (t[before].text == "(" || t[before].text == ",") && after < t.size() &&
                         (t[after].text == ")" || t[after].text == ",");
            if (!whole)
                other(t[i]);
            else if (out.allColumns)
                record(t[i], "", item);
            else
                record(t[i], item < int(columns.size()) ? columns[item] : "", -1);
        }
        return out;
    }
    if (k >= t.size() || !isWord(t[k], "SET"))
        return {};
    int depth = 0;
    std::string column;
    bool inSet = true;
    for (std::size_t i = k + 1; i < t.size(); ++i) {
        const std::string& x = t[i].text;
        depth += x == "(" ? 1 : x == ")" ? -1 : 0;
        // FROM ends the assignments too, since rewriteUpdateJoin puts one after them.
        if (depth == 0 && (isWord(t[i], "WHERE") || isWord(t[i], "FROM")))
            inSet = false;
        if (t[i].kind == Kind::Space || x.empty())
            continue;
        // An empty column means that an assignment is starting, so this name is its target. The
        // comma below empties it again for the next one.
        if (inSet && depth == 0 && (t[i].kind == Kind::Word || t[i].kind == Kind::Name) && column.empty()) {
            column = unquote(x);
            continue;
        }
        if (inSet && depth == 0 && x == ",") {
            column.clear();
            continue;
        }
        std::size_t before = i - 1, after = nextSolid(t, i + 1);
        while (t[before].kind == Kind::Space)
            --before;
        // For SET a = ?, b = b + ? WHERE id = ? the columns recorded are a, empty and empty: the
        // second value is part of an expression and the third lies past SET.
        bool whole = inSet && depth == 0 && t[before].text == "=" &&
                     (after >= t.size() || t[after].text == "," || isWord(t[after], "WHERE") || isWord(t[after], "FROM"));
        record(t[i], whole ? column : "", -1);
    }
    return out;
}

RowidSelect withRowid(const std::string& sql)
{
    std::vector<Token> t = tokenize(sql);
    std::size_t s = nextSolid(t, 0);
    if (s >= t.size() || !isWord(t[s], "SELECT"))
        return {};
    std::size_t k = nextSolid(t, s + 1);
    // With the rowid added, rows that DISTINCT would merge would all differ, so such a select is
    // refused with an empty result.
    if (k < t.size() && (isWord(t[k], "DISTINCT") || isWord(t[k], "ALL")))
        return {};
    // Find FROM at depth 0.
    int depth = 0;
    std::size_t from = t.size();
    // A FROM inside parentheses belongs to a subquery in the column list and is passed over.
    for (std::size_t i = k; i < t.size(); ++i) {
        if (t[i].text == "(")
            ++depth;
        else if (t[i].text == ")")
            --depth;
        else if (depth == 0 && isWord(t[i], "FROM")) {
            from = i;
            break;
        }
    }
    if (from >= t.size())
        return {};
    std::size_t n = nextSolid(t, from + 1);
    std::size_t e = nameEnd(t, n);
    if (e == n)
        return {};
    std::size_t after = nextSolid(t, e);
    // After the table name just WHERE, ORDER, a semicolon or the end is accepted. An alias, a
    // comma or a join is refused, so the rowid belongs to the one table named.
    if (after < t.size() && !isWord(t[after], "WHERE") && !isWord(t[after], "ORDER") && t[after].text != ";")
        return {};
    // The scan ignores parentheses, so one of these words inside a subquery of the condition
    // refuses the select as well.
    for (std::size_t i = after; i < t.size(); ++i)
        if (isWord(t[i], "GROUP") || isWord(t[i], "UNION") || isWord(t[i], "JOIN") || isWord(t[i], "LIMIT"))
            return {};
    std::string table = unquote(joined(t, n, e));
    // The rowid becomes the first result column and the others move up by one: SELECT a FROM t
    // turns into SELECT t.rowid, a FROM t, with the added table name quoted.
    t[s].text += " " + quoteName(table) + ".rowid,";
    return {table, joined(t, 0, t.size())};
}

} // namespace jet::detail
