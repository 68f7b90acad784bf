#include "zorvdb/param_rewriter.h"

#include <gtest/gtest.h>

using zorvdb::rewriteParams;

namespace {

struct Case {
    const char* sql;
    const char* text;
    QStringList names;
};

class RewriterCases : public testing::TestWithParam<Case> {};

TEST_P(RewriterCases, MarkersOutsideLiteralsAndCommentsOnly)
{
    const Case& c = GetParam();
    const auto r = rewriteParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    EXPECT_EQ(r.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RewriterCases,
    testing::Values(
        Case{"select ID from KVSR where CODE = :code", "select ID from KVSR where CODE = ?", {"code"}},
        // Line breaks, names ending a line, digits, '$' and '_' in names.
        Case{"insert into T(A,\nB) values (:a_1,\n:B$2)", "insert into T(A,\nB) values (?,\n?)", {"a_1", "B$2"}},
        // A name used twice binds twice, in marker order.
        Case{"where a = :x or b = :Y or c = :x", "where a = ? or b = ? or c = ?", {"x", "Y", "x"}},
        // Dialect 1: both quotes delimit strings; a doubled quote stays inside.
        Case{"where a = ':no' and b = \":no\" and c = :yes", "where a = ':no' and b = \":no\" and c = ?", {"yes"}},
        Case{"where a = 'it''s :no' and b = :p", "where a = 'it''s :no' and b = ?", {"p"}},
        Case{"where a = \"say \"\":no\"\"\" and b = :p", "where a = \"say \"\":no\"\"\" and b = ?", {"p"}},
        Case{"where T.INN20 = \"\" and A.acc = :acc", "where T.INN20 = \"\" and A.acc = ?", {"acc"}},
        // Comments.
        Case{"select 1 -- :no\nfrom t where a = :p", "select 1 -- :no\nfrom t where a = ?", {"p"}},
        Case{"select /* :no\n :no */ :p from t", "select /* :no\n :no */ ? from t", {"p"}},
        Case{"select 1 from t -- :no", "select 1 from t -- :no", {}},
        // q-literals with paired and plain delimiters; a quote inside does not end them.
        Case{"where a = q'{it's :no}' and b = :p", "where a = q'{it's :no}' and b = ?", {"p"}},
        Case{"where a = Q'(:no)' or a = q'!:no'x!' or b = :p", "where a = Q'(:no)' or a = q'!:no'x!' or b = ?", {"p"}},
        // Not markers: a lone colon, a colon before a digit, the start of a name in an identifier.
        Case{"select a:1, b : c, seq' :p'", "select a:1, b : c, seq' :p'", {}},
        Case{"select aq'x' from t where b = :p", "select aq'x' from t where b = ?", {"p"}},
        // Unterminated literals and comments run to the end, never swallowing into a crash.
        Case{"where a = 'open :no", "where a = 'open :no", {}},
        Case{"where a = :p /* open :no", "where a = ? /* open :no", {"p"}},
        // An execute block: markers in its header only, the body's variables stay as written.
        Case{"EXECUTE  Block (a varchar(9) = :a, b integer = :B)\nreturns (r integer) as begin r = :a; end",
             "EXECUTE  Block (a varchar(9) = ?, b integer = ?)\nreturns (r integer) as begin r = :a; end",
             {"a", "B"}},
        Case{"select 1 from t where execute_block = :p", "select 1 from t where execute_block = ?", {"p"}},
        // Cyrillic text is copied as it stands.
        Case{"where NAME = 'ст. 93 :no' and ID = :id", "where NAME = 'ст. 93 :no' and ID = ?", {"id"}}));

}  // namespace
