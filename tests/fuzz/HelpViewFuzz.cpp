// Arbitrary bytes as a help file, shown as the viewer shows it: its contents and its largest
// topic laid out as rich text at a window's width. Read or refused with a message, and shown,
// in bounded time and memory, never a crash.

#include "FuzzApp.h"
#include "helpviewer/HelpFile.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::makeFuzzApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    try {
        const auto file = help::HelpFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        const auto& topics = file.topics();
        const auto largest = std::max_element(topics.begin(), topics.end(), [](const auto& a, const auto& b) {
            return a.body.size() < b.body.size();
        });
        for (const help::Topic* topic : {&file.contents(), &*largest}) {
            QTextDocument document;
            document.setHtml(help::HelpFile::html(*topic));
            document.setTextWidth(640);
            if (document.documentLayout()->documentSize().isEmpty())
                std::abort();
        }
    } catch (const platform::Failure& failure) {
        if (failure.message().empty())
            std::abort();
    }
    return 0;
}
