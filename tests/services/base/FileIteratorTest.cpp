/*
 * Tests an iterator over file names matched by semicolon-separated wildcard patterns. It yields
 * bare names pattern by pattern, each group sorted without regard to case. A default-constructed
 * iterator is the end, and copies share one search, so advancing one advances all of them.
 */
#include "services/base/FileIterator.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The iterator is taken by value; the copy still shares its search with the caller's iterator.
std::vector<std::string> Collect(FileIterator it)
{
    std::vector<std::string> names;
    for (FileIterator end; it != end; ++it)
        names.push_back(*it);
    return names;
}

TEST(FileIterator, PatternsInOrderEachSortedWithoutCase)
{
    bftest::TempDir dir;
    for (const char* name : {"b.OGG", "A.ogg", "c.ogg", "Z.mp3", "a.MP3", "notes.txt"})
        dir.Write(std::string("Music/") + name, "x");
    bftest::ScopedCurrentDir cwd(dir.Path());

    // Folder names match without regard to case, with '\\' or '/' as the separator, and spaces
    // around ';' are ignored. All names for the first pattern come before those for the second.
    EXPECT_EQ(Collect(FileIterator("music\\*.ogg ; MUSIC\\*.mp3")),
              (std::vector<std::string>{"A.ogg", "b.OGG", "c.ogg", "a.MP3", "Z.mp3"}));
    EXPECT_EQ(Collect(FileIterator("Music/?.mp3")), (std::vector<std::string>{"a.MP3", "Z.mp3"}));
    // "*.*" matches all six files, including notes.txt.
    EXPECT_EQ(Collect(FileIterator("Music\\*.*")).size(), 6u);
}

TEST(FileIterator, NoMatchGivesTheEndAtOnce)
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    // A missing folder, a pattern with no match and empty patterns all give the end at once, and
    // reading the end gives an empty name.
    FileIterator it("nofolder\\*.py;*.none; ;");
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it != FileIterator());
    EXPECT_EQ(*it, "");
    EXPECT_TRUE(Collect(FileIterator("")).empty());
}

TEST(FileIterator, FolderModeAndSharedState)
{
    bftest::TempDir dir;
    dir.Write("Levels/a.py", "");
    dir.Write("Levels/__init__.py", "");
    dir.MakeDir("Levels/Sub");
    dir.MakeDir("Levels/other.py");
    bftest::ScopedCurrentDir cwd(dir.Path());

    // The mode 1 lists folders only, so the two files are left out and "other.py" is listed
    // despite its extension. The folder names are sorted without case.
    EXPECT_EQ(Collect(FileIterator("Levels\\*", 1)), (std::vector<std::string>{"other.py", "Sub"}));

    FileIterator a("levels\\*.py");
    FileIterator b = a; // copies share one search
    // The postfix step returns the old name. Because the search is shared, b already sees the next
    // name, and stepping b moves a as well.
    EXPECT_EQ(a++, "__init__.py");
    EXPECT_EQ(*b, "a.py");
    ++b;
    EXPECT_EQ(*a, "other.py");
    // Two iterators not at their end compare equal; only the end differs.
    FileIterator c("levels\\a.py");
    EXPECT_FALSE(a != c);
    ++a;
    EXPECT_TRUE(a != c);
    EXPECT_FALSE(a != FileIterator());
}

} // namespace
