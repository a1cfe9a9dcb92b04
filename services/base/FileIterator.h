#pragma once
// Walks the entries matching one or more wildcard patterns ("Levels\*.py", "d\*.ogg ; d\*.mp3"):
// patterns separated by ';', blanks around each trimmed, taken in the given order. Folder names go
// through the path resolver ('\' or '/', letter case matched loosely when the exact name is
// missing); '*' and '?' in the last component match case-insensitively. Within one pattern the
// names come sorted case-insensitively, so listings do not depend on the file system's order.
// Copies share one search state, as the program's loops expect.

#include <memory>
#include <string>
#include <string_view>

class FileIterator
{
public:
    // The end iterator.
    FileIterator();
    // Mode 1 lists folders only; any other mode lists every entry ("." and ".." never).
    explicit FileIterator(std::string_view patterns, int mode = 0);
    FileIterator(const FileIterator&) = default;
    FileIterator& operator=(const FileIterator&) = default;
    ~FileIterator();

    // The current entry's name (no folder); empty at the end.
    std::string operator*() const;
    FileIterator& operator++();
    // Returns the current name, then advances.
    std::string operator++(int);

    bool AtEnd() const;
    // True when exactly one of the two is at its end: two iterators not at their end compare equal.
    bool operator!=(const FileIterator& other) const { return AtEnd() != other.AtEnd(); }
    bool operator==(const FileIterator& other) const { return AtEnd() == other.AtEnd(); }

private:
    struct State;
    std::shared_ptr<State> state_;
};
