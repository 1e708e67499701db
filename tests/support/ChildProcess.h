#pragma once
// Tests that change process-wide limits (file size, open files) or give up root rights run
// that part in a forked child, so the test program itself is never touched by them.

#include <functional>
#include <string>

namespace testing_support {

// Runs `body` in a forked child and gives back the text it returned. A failure that leaves
// `body` gives "exception: " and its text; a child that dies gives "child ended: " and how.
std::string runInChild(const std::function<std::string()>& body);

// In a child running as root: become the user "nobody", so that file permissions apply as
// they do for every user. Does nothing for a child that is not root.
void dropRootRights();

} // namespace testing_support
