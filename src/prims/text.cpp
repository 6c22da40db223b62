// Placeholder until the text operations land.
#include "prims/text.h"

#include "prims/run_error.h"

namespace repoll::prims {

Text makeText(std::string_view bytes) { return Text(bytes); }
Text textConcat(std::string_view a, std::string_view b) { return Text(a) + Text(b); }
Text textJoin(std::initializer_list<std::string_view> parts) {
    Text r;
    for (auto p : parts) r = textConcat(r, p);
    return r;
}
bool textEquals(std::string_view a, std::string_view b) { return a == b; }
int textLength(std::string_view t) { return static_cast<int>(t.size()); }
Text textLeft(std::string_view t, int count) { return Text(t.substr(0, count)); }
Text textRight(std::string_view t, int count) {
    return Text(t.substr(t.size() > static_cast<size_t>(count) ? t.size() - count : 0));
}
Text textMid(std::string_view t, int start, int count) {
    if (count < 0 || start < 1) raise(ErrorCode::IllegalFunctionCall);
    if (static_cast<size_t>(start) > t.size()) return Text();
    return Text(t.substr(start - 1, count));
}
int textFind(std::string_view subject, std::string_view pattern) {
    if (subject.empty()) return 0;
    auto p = subject.find(pattern);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
Text textUpper(std::string_view t) {
    Text r(t);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
Text textTrimLeft(std::string_view t) {
    auto p = t.find_first_not_of(' ');
    return p == std::string_view::npos ? Text() : Text(t.substr(p));
}

}  // namespace repoll::prims
