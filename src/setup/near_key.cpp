#include "setup/near_key.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "prims/text.h"

namespace repoll::setup {

namespace {

constexpr std::size_t MostEdits = 2;
constexpr std::size_t FewestAbbreviationLetters = 4;
constexpr std::string_view KeyWordEnds = " \t=;";
constexpr std::array<std::string_view, 3> ByteOrderMarks = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

// The fewest letters left out, put in or changed that make the one word the
// other: the distance of two rows of the usual table, kept one row at a time.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::string_view::size_type columns = b.size() + 1;
    std::basic_string<std::size_t> row(columns, 0);
    for (std::size_t j = 0; j < columns; ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j < columns; ++j) {
            const std::size_t above = row[j];
            const std::size_t changed = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, changed});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view keyWord(std::string_view item) {
    return item.substr(0, std::min(item.find_first_of(KeyWordEnds), item.size()));
}

bool beginsWithKey(std::string_view item, std::string_view key) {
    return prims::textAfterPrefix(item, key, prims::LetterCase::AnyCase).has_value();
}

bool isNearMissOf(std::string_view item, std::string_view key) {
    if (beginsWithKey(item, key)) {
        return false;
    }
    const std::string word = prims::textUpper(keyWord(item));
    const bool abbreviation = word.size() >= FewestAbbreviationLetters && key.starts_with(word);
    return abbreviation || editDistance(word, key) <= MostEdits;
}

bool beginsWithByteOrderMark(std::string_view item) {
    return std::any_of(ByteOrderMarks.begin(), ByteOrderMarks.end(),
                       [item](std::string_view mark) { return item.starts_with(mark); });
}

}  // namespace repoll::setup
