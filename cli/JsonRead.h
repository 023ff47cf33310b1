// A reader of the JSON lines pathmend-cli writes, for the summing of run reports: one line must
// be one whole JSON object, else it is refused (a line cut short by a run that was killed, or
// anything else), so that nothing half-read is counted. The object's top-level strings, numbers
// and booleans are kept by key; nested objects and arrays are checked and passed over. A string's
// \udcXX (JsonLine's escape of a byte that was no character) comes back as the byte XX.
#pragma once
#include <map>
#include <string>
#include <string_view>

struct JsonRead_Object {
    std::map<std::string, std::string> texts;
    std::map<std::string, long long> numbers; // integers only; others are passed over
    std::map<std::string, bool> booleans;

    std::string text(const std::string& key) const;
    long long number(const std::string& key, long long otherwise = 0) const;
    bool has(const std::string& key) const { return texts.count(key) || numbers.count(key) || booleans.count(key); }
};

// False where line is not exactly one JSON object (spaces around it and a final CR allowed).
bool JsonRead_object(std::string_view line, JsonRead_Object* out);
