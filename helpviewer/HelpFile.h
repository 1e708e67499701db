#pragma once
// A help file as the viewer shows it: topics with a context string, a title, keywords and a
// body of paragraphs and list items made of plain text, emphasis and links. The file format is
// described at the top of HelpFile.cpp.

#include "platform/core/Failure.h"

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace help {

struct Span
{
    enum class Kind { Text, Emphasis, Link } kind = Kind::Text;
    QString text;
    QString target; // the context string a link leads to
    bool operator==(const Span&) const = default;
};

struct Block
{
    enum class Kind { Paragraph, ListItem } kind = Kind::Paragraph;
    std::vector<Span> spans;
    bool operator==(const Block&) const = default;
};

struct Topic
{
    QString context; // as written; looked up without regard to letter case
    QString title;
    QStringList keywords;
    std::vector<Block> body;
    int line = 0; // the line of its @topic
};

// One entry of the keyword index: a keyword and the topics that carry it, in file order.
struct KeywordEntry
{
    QString keyword;
    std::vector<int> topics;
};

// A malformed file: the line (1-based) where the fault lies and what is wrong there.
class HelpFileError : public platform::Failure
{
public:
    HelpFileError(int line, const QString& problem);
    int line() const { return line_; }
    const QString& problem() const { return problem_; }

private:
    int line_;
    QString problem_;
};

class HelpFile
{
public:
    // Larger files are refused before they are read: no help file comes anywhere near it.
    static constexpr long long kMaxFileSize = 8 * 1024 * 1024;

    // Reads a help file's text; raises HelpFileError at the first fault, and a Failure when
    // there is not enough memory for it.
    static HelpFile parse(std::string_view bytes);
    // Reads the file at `path`; raises the I/O failure or HelpFileError.
    static HelpFile load(const QString& path);

    const std::vector<Topic>& topics() const { return topics_; }
    // The contents topic is the file's first topic.
    const Topic& contents() const { return topics_.front(); }
    // The index of the topic with this context string, -1 when there is none.
    int find(const QString& context) const;
    // All keywords, sorted as a German reader expects, each once whatever its letter case.
    const std::vector<KeywordEntry>& keywords() const { return keywords_; }

    // The topic as rich text for the viewer: its title as a heading, then the body; links
    // point to "topic:<context>".
    static QString html(const Topic& topic);

private:
    static HelpFile parseText(std::string_view bytes);

    std::vector<Topic> topics_;
    std::vector<KeywordEntry> keywords_;
};

// Whether `text` may serve as a context string: letters A-Z and a-z, digits, '_', '.', '-'.
bool isValidContext(const QString& text);

} // namespace help
