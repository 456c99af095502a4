#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every text a box shows comes from the language texts, so that it speaks the user's language: no
// box, question, file chooser or pop-up of the program is given a literal of the code.

namespace {

// The program's name, which every language writes alike.
const QString kProgramName = QStringLiteral("Kelmo");

const QString kLiteral = QStringLiteral(R"re("(?:[^"\\\n]|\\.)*")re");

// The source with its comments blanked out and its string literals kept.
QString withoutComments(const QString &source)
{
    QString out = source;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == QLatin1Char('"') || out[i] == QLatin1Char('\'')) {
            const QChar quote = out[i];
            for (++i; i < out.size() && out[i] != quote && out[i] != QLatin1Char('\n'); ++i) {
                if (out[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (out.mid(i, 2) == QLatin1String("//")) {
            for (; i < out.size() && out[i] != QLatin1Char('\n'); ++i)
                out[i] = QLatin1Char(' ');
        } else if (out.mid(i, 2) == QLatin1String("/*")) {
            for (; i < out.size() && out.mid(i, 2) != QLatin1String("*/"); ++i)
                out[i] = out[i] == QLatin1Char('\n') ? out[i] : QLatin1Char(' ');
            if (i < out.size())
                out[i] = out[i + 1] = QLatin1Char(' ');
        }
    }
    return out;
}

// What stands between the bracket that opens at `open` and its partner.
QString bracketed(const QString &source, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QLatin1Char('"')) {
            for (++i; i < source.size() && source[i] != QLatin1Char('"'); ++i) {
                if (source[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if ((c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0) {
            return source.mid(open + 1, i - open - 1);
        }
    }
    return source.mid(open + 1);
}

// The expression with what it hands to other functions blanked out: only what a call passes on
// into its text (a literal's wrapper, a conversion, .arg) stays, so that a name given to a look-up
// (uiText(key)) or to a helper is not taken for a text shown.
QString shownPart(const QString &expression)
{
    static const QRegularExpression call(QStringLiteral(R"re(\b([A-Za-z_]\w*)\s*(<[^<>;()]*>)?\s*\()re"));
    static const QRegularExpression literal(kLiteral);
    static const QStringList passing
        = {QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"), QStringLiteral("QString"),
            QStringLiteral("fromUtf8"), QStringLiteral("fromLatin1"), QStringLiteral("arg"), QStringLiteral("tr")};
    // Calls are looked for outside the literals: a text may hold "name (".
    QString calls = expression;
    for (QRegularExpressionMatchIterator it = literal.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch one = it.next();
        calls.replace(
            one.capturedStart() + 1, one.capturedLength() - 2, QString(one.capturedLength() - 2, QLatin1Char('x')));
    }
    QString shown = expression;
    qsizetype from = 0;
    for (QRegularExpressionMatch one = call.match(calls, from); one.hasMatch(); one = call.match(calls, from)) {
        from = one.capturedEnd();
        if (passing.contains(one.captured(1)))
            continue;
        const qsizetype inside = bracketed(calls, one.capturedEnd() - 1).size();
        shown.replace(one.capturedEnd(), inside, QString(inside, QLatin1Char(' ')));
        calls.replace(one.capturedEnd(), inside, QString(inside, QLatin1Char(' ')));
        from = one.capturedEnd() + inside;
    }
    return shown;
}

// The literals of an expression that a reader would read as words, once every text looked up by
// its key (uiText("key"), caption(QStringLiteral("key")), messageText("key"), ...) is set aside.
// A name the expression shows is followed to what the file gives it.
QStringList wordsIn(const QString &expression, const QString &source, int depth = 0)
{
    static const QRegularExpression lookup(QStringLiteral(
        R"re(\b(?!QStringLiteral\b|QLatin1String\b|QString\b|QByteArray\b|fromUtf8\b|fromLatin1\b|arg\b))re"
        R"re([A-Za-z_]\w*\s*\(\s*(?:QStringLiteral\s*\(|QLatin1String\s*\()?\s*%1\s*\)?)re")
                                               .arg(kLiteral));
    static const QRegularExpression literal(kLiteral);
    static const QRegularExpression word(QStringLiteral(R"re([A-Za-zÀ-ÿ]{2})re"));
    static const QRegularExpression name(QStringLiteral(R"re(\b[A-Za-z_]\w*\b)re"));
    // A key of the texts, as a table of keys holds it: no blank, words joined by dots or underscores.
    static const QRegularExpression key(QStringLiteral(R"re(^[A-Za-z]\w*[._][\w.]*$)re"));
    // What a look-up of the texts is given, whichever key it chooses, is a key.
    static const QRegularExpression lookupOfChoice(QStringLiteral(R"re(\b(uiText|caption|messageText|text)\s*\()re"));
    QString bare = expression;
    for (QRegularExpressionMatch one = lookupOfChoice.match(bare); one.hasMatch();
         one = lookupOfChoice.match(bare, one.capturedEnd())) {
        const qsizetype inside = bracketed(bare, one.capturedEnd() - 1).size();
        bare.replace(one.capturedEnd(), inside, QString(inside, QLatin1Char(' ')));
    }
    bare.replace(lookup, QStringLiteral("lookup("));
    bare = shownPart(bare);
    QStringList words;
    for (QRegularExpressionMatchIterator it = literal.globalMatch(bare); it.hasNext();) {
        const QString text = it.next().captured().mid(1).chopped(1);
        if (text.contains(word) && text != kProgramName && !key.match(text).hasMatch())
            words << text;
    }
    if (depth >= 2)
        return words;
    for (QRegularExpressionMatchIterator it = name.globalMatch(bare); it.hasNext();) {
        const QString used = it.next().captured();
        const QRegularExpression given(
            QStringLiteral(R"re(\b%1\s*(\[\s*\w*\s*\])?\s*=(?!=)\s*([^;]*);)re").arg(QRegularExpression::escape(used)));
        // The last value the code before gave it.
        QString last;
        for (QRegularExpressionMatchIterator found = given.globalMatch(source); found.hasNext();)
            last = found.next().captured(2);
        if (!last.isEmpty())
            words << wordsIn(last, source, depth + 1);
    }
    return words;
}

// Each literal word given to a box-showing call of the sources under src/, as "file:line: text".
QStringList literalsShown(const QString &folder)
{
    // The dialogs service's calls, and the boxes and pop-ups of a window of the dialogs' base,
    // which hand their text to it.
    static const QRegularExpression service(QStringLiteral(
        R"re(\bdialogs\(\)\s*\.\s*(message|input|secretInput|openFile|saveFile|chooseFolder|popup)\s*\()re"));
    static const QRegularExpression windowBox(QStringLiteral(R"re((?<![\w:.>])(box|popup)\s*\()re"));
    QStringList found;
    QDirIterator files(
        folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = withoutComments(QString::fromUtf8(file.readAll()));
        const bool window = source.contains(QLatin1String("DialogBase"));
        for (const QRegularExpression *call : {&service, &windowBox}) {
            if (call == &windowBox && !window)
                continue;
            for (QRegularExpressionMatchIterator it = call->globalMatch(source); it.hasNext();) {
                const QRegularExpressionMatch one = it.next();
                const QString arguments = bracketed(source, one.capturedEnd() - 1);
                const qsizetype line = source.left(one.capturedStart()).count(QLatin1Char('\n')) + 1;
                for (const QString &text : wordsIn(arguments, source.left(one.capturedStart())))
                    found << QStringLiteral("%1:%2: %3")
                                 .arg(QDir(folder).relativeFilePath(file.fileName()))
                                 .arg(line)
                                 .arg(text);
            }
        }
    }
    return found;
}

TEST(MessagesInCodeTest, TheWalkFindsALiteralShownInEveryWay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char *name;
        const char *code;
        bool found;
    } cases[] = {
        {"a message", R"c(platform::dialogs().message(QStringLiteral("No s'ha desat"));)c", true},
        {"a title",
            R"c(dialogs().message(text, MessageIcon::None, MessageButtons::Ok, MessageAnswer::Ok, QStringLiteral("Avís"));)c",
            true},
        {"a literal added to a text", R"c(dialogs().message(
            start + wanted + QStringLiteral("' no apareix a la llista!"), MessageIcon::Warning);)c",
            true},
        {"a file filter", R"c(dialogs().openFile(uiText("a.title"), folder, QStringLiteral("JPG Files (*.jpg)"));)c",
            true},
        {"a name given a literal",
            "const QString sentence = QStringLiteral(\"Error transforming\");\n"
            "dialogs().popup(sentence, 3, 1, false);",
            true},
        {"a table of literals",
            "const char *const kPrompt[] = {\"Modificar Email:\"};\n"
            "dialogs().input(QString::fromUtf8(kPrompt[i]), title, text);",
            true},
        {"a table of keys",
            "const char *const kPrompt[] = {\"contacte.modificarEmail\"};\n"
            "dialogs().input(messageText(kPrompt[i]), title, text);",
            false},
        {"a window's box",
            "class W : public DialogBase {};\nvoid W::f() { box(QStringLiteral(\"DEBUG>>> x\"), MessageIcon::Warning); "
            "}",
            true},
        {"a text of the language files", R"(dialogs().message(uiText("MB001") + QStringLiteral(": ") + name);)", false},
        {"a program text", R"(dialogs().message(messageText("imp.cap").arg(name), MessageIcon::Warning);)", false},
        {"a caption", R"(dialogs().chooseFolder(caption(QStringLiteral("frm.selec")), folder);)", false},
        {"the program's name as a title", R"(dialogs().input(prompt, QStringLiteral("Kelmo"), text);)", false},
        {"a literal in a comment", "// dialogs().message(QStringLiteral(\"old text\"));\nint x;", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(QStringLiteral("case.cpp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.code);
        file.close();
        EXPECT_EQ(!literalsShown(folder.path()).isEmpty(), c.found)
            << literalsShown(folder.path()).join(QLatin1Char('\n')).toStdString();
    }
}

TEST(MessagesInCodeTest, NoBoxOfTheProgramShowsALiteralOfTheCode)
{
    EXPECT_EQ(literalsShown(QStringLiteral(KELMO_SOURCE_DIR "/src")), QStringList());
}

} // namespace
