#include "platform/db/Filter.h"

#include "platform/db/DbError.h"
#include "platform/db/TableSource.h"
#include "platform/text/NumberText.h"

#include <algorithm>

namespace db {

struct Filter::Node {
    enum class Type { And, Or, Not, Compare } type = Type::Compare;
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge } op = Op::Eq;
    // And/Or: every operand of a chain ("a AND b AND c" is one node); Not: one.
    std::vector<std::unique_ptr<Node>> operands;
    int field = -1;
    Variant literal;

    bool eval(const Row &row) const
    {
        switch (type) {
        case Type::And:
            return std::all_of(operands.begin(), operands.end(), [&](const auto &n) { return n->eval(row); });
        case Type::Or:
            return std::any_of(operands.begin(), operands.end(), [&](const auto &n) { return n->eval(row); });
        case Type::Not: return !operands.front()->eval(row);
        case Type::Compare: break;
        }
        const Variant &value = row[std::size_t(field)];
        if (value.isNull())
            return false;
        const int c = compareValues(value, literal);
        switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        }
        return false;
    }
};

namespace {

using Node = Filter::Node;

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
           || (unsigned char)c >= 0x80;
}

// A literal as written, before it meets its field.
struct Literal {
    enum class Kind { Number, Text, Bool } kind;
    std::string text;   // number as written, or the text's content
    bool boolValue = false;
};

class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDef> &fields)
        : m_text(text), m_fields(fields) {}

    std::unique_ptr<Node> parse()
    {
        skipBlanks();
        if (m_pos == m_text.size())
            return nullptr;
        auto root = parseOr();
        skipBlanks();
        if (m_pos != m_text.size())
            fail("AND, OR or the end of the filter expected");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string &what) const
    {
        throw EDatabaseError("Filter expression incorrectly formed: " + what + " at position "
                             + std::to_string(m_pos + 1) + " of '" + std::string(m_text) + "'");
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size()
               && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r'
                   || m_text[m_pos] == '\n'))
            ++m_pos;
    }

    bool keyword(std::string_view word)
    {
        skipBlanks();
        if (m_text.size() - m_pos < word.size()
            || !sameNameNoCase(m_text.substr(m_pos, word.size()), word))
            return false;
        const std::size_t end = m_pos + word.size();
        if (end < m_text.size() && isWordChar(m_text[end]))
            return false;
        m_pos = end;
        return true;
    }

    // A chain of one operator is one node, so only parentheses and NOT nest; their depth
    // is bounded so that parsing, evaluating and freeing a filter cannot run out of stack.
    static constexpr int kMaxNesting = 200;

    class Nested {
    public:
        explicit Nested(Parser &p) : m_parser(p)
        {
            if (++m_parser.m_depth > kMaxNesting)
                m_parser.fail("expression nested too deeply");
        }
        ~Nested() { --m_parser.m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        Parser &m_parser;
    };

    std::unique_ptr<Node> chain(Node::Type type, std::unique_ptr<Node> first, std::string_view word,
                                std::unique_ptr<Node> (Parser::*operand)())
    {
        if (!keyword(word))
            return first;
        auto n = std::make_unique<Node>();
        n->type = type;
        n->operands.push_back(std::move(first));
        do
            n->operands.push_back((this->*operand)());
        while (keyword(word));
        return n;
    }

    std::unique_ptr<Node> parseOr() { return chain(Node::Type::Or, parseAnd(), "or", &Parser::parseAnd); }

    std::unique_ptr<Node> parseAnd() { return chain(Node::Type::And, parseNot(), "and", &Parser::parseNot); }

    std::unique_ptr<Node> parseNot()
    {
        if (keyword("not")) {
            const Nested nested(*this);
            auto n = std::make_unique<Node>();
            n->type = Node::Type::Not;
            n->operands.push_back(parseNot());
            return n;
        }
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == '(') {
            const Nested nested(*this);
            ++m_pos;
            auto inner = parseOr();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != ')')
                fail("')' expected");
            ++m_pos;
            return inner;
        }
        return parseComparison();
    }

    std::string quotedUntil(char close)
    {
        const std::size_t start = ++m_pos;
        const auto end = m_text.find(close, start);
        if (end == std::string_view::npos)
            fail(std::string("closing ") + close + " missing");
        m_pos = end + 1;
        return std::string(m_text.substr(start, end - start));
    }

    std::string fieldName()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail("field name expected");
        if (m_text[m_pos] == '"')
            return quotedUntil('"');
        if (m_text[m_pos] == '[')
            return quotedUntil(']');
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::string_view("=<>()'\"[]").find(m_text[m_pos]) == std::string_view::npos)
            ++m_pos;
        std::string_view name = m_text.substr(start, m_pos - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name.empty()) {
            m_pos = start;
            fail("field name expected");
        }
        return std::string(name);
    }

    Node::Op op()
    {
        skipBlanks();
        const std::string_view rest = m_text.substr(m_pos);
        const struct { std::string_view text; Node::Op op; } ops[] = {
            {"<=", Node::Op::Le}, {">=", Node::Op::Ge}, {"<>", Node::Op::Ne},
            {"=", Node::Op::Eq},  {"<", Node::Op::Lt},  {">", Node::Op::Gt},
        };
        for (const auto &o : ops) {
            if (rest.substr(0, o.text.size()) == o.text) {
                m_pos += o.text.size();
                return o.op;
            }
        }
        fail("comparison operator expected");
    }

    Literal literal()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail("value expected");
        const char c = m_text[m_pos];
        if (c == '\'') {
            std::string content;
            for (++m_pos;; ++m_pos) {
                if (m_pos >= m_text.size())
                    fail("closing ' missing");
                if (m_text[m_pos] == '\'') {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                        content += '\'';
                        ++m_pos;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                content += m_text[m_pos];
            }
            return {Literal::Kind::Text, content};
        }
        if (c == '"')
            return {Literal::Kind::Text, quotedUntil('"')};
        if (keyword("true"))
            return {Literal::Kind::Bool, "True", true};
        if (keyword("false"))
            return {Literal::Kind::Bool, "False", false};
        const std::size_t start = m_pos;
        std::size_t p = m_pos;
        auto digits = [&] {
            const std::size_t from = p;
            while (p < m_text.size() && m_text[p] >= '0' && m_text[p] <= '9')
                ++p;
            return p > from;
        };
        if (p < m_text.size() && (m_text[p] == '-' || m_text[p] == '+'))
            ++p;
        bool any = digits();
        if (p < m_text.size() && m_text[p] == '.') {
            ++p;
            any = digits() || any;
        }
        if (any && p < m_text.size() && (m_text[p] == 'e' || m_text[p] == 'E')) {
            ++p;
            if (p < m_text.size() && (m_text[p] == '-' || m_text[p] == '+'))
                ++p;
            if (!digits())
                any = false;
        }
        if (!any || (p < m_text.size() && isWordChar(m_text[p])))
            fail("value expected");
        m_pos = p;
        return {Literal::Kind::Number, std::string(m_text.substr(start, p - start))};
    }

    Variant bind(const FieldDef &field, const Literal &lit) const
    {
        auto mismatch = [&]() -> Variant {
            throw EDatabaseError("Type mismatch in filter expression: field '" + field.name
                                 + "' (" + fieldTypeName(field.type) + ") compared with "
                                 + (lit.kind == Literal::Kind::Text ? "'" + lit.text + "'" : lit.text));
        };
        if (field.type == FieldType::Alpha || field.type == FieldType::Memo)
            return lit.kind == Literal::Kind::Bool ? mismatch() : Variant(lit.text);
        if (isBlob(field.type) || field.type == FieldType::Bytes)
            throw EDatabaseError("Field '" + field.name + "' of type " + fieldTypeName(field.type)
                                 + " cannot be used in a filter");
        if (field.type == FieldType::Logical) {
            if (lit.kind == Literal::Kind::Bool)
                return Variant(lit.boolValue);
        } else if (isNumeric(field.type)) {
            if (lit.kind == Literal::Kind::Bool)
                return mismatch();
            const auto d = text::parseFloat(lit.text);
            if (!d)
                return mismatch();
            return Variant(*d);
        } else if (lit.kind == Literal::Kind::Number) {
            return mismatch();   // dates and times are given as text
        }
        try {
            return coerceToField(field, Variant(lit.text));
        } catch (const EDatabaseError &) {
            return mismatch();
        }
    }

    std::unique_ptr<Node> parseComparison()
    {
        const std::size_t at = m_pos;
        const std::string name = fieldName();
        int index = -1;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (sameNameNoCase(m_fields[i].name, name)) {
                index = int(i);
                break;
            }
        }
        auto node = std::make_unique<Node>();
        node->op = op();
        const Literal lit = literal();
        if (index < 0) {
            m_pos = at;
            throw EDatabaseError("Field '" + name + "' not found in filter expression '"
                                 + std::string(m_text) + "'");
        }
        node->field = index;
        node->literal = bind(m_fields[std::size_t(index)], lit);
        return node;
    }

    std::string_view m_text;
    const std::vector<FieldDef> &m_fields;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

Filter::Filter(std::string_view text, const std::vector<FieldDef> &fields)
    : m_root(Parser(text, fields).parse())
{
}

Filter::~Filter() = default;
Filter::Filter(Filter &&) noexcept = default;
Filter &Filter::operator=(Filter &&) noexcept = default;

bool Filter::matches(const Row &row) const { return !m_root || m_root->eval(row); }

} // namespace db
