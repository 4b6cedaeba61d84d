// A resource script and the files it includes, held in memory by key ("main.rc" is the
// script itself).
#pragma once

#include "ui/res/res.h"

#include <map>
#include <string>

class MemorySource : public vres::ScriptSource {
public:
    explicit MemorySource(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    std::string MainKey() const override { return "main.rc"; }
    std::string Resolve(const std::string& name, const std::string&, Use) override
    {
        return m_files.count(name) ? name : std::string();
    }
    bool Read(const std::string& key, std::string_view& text) override
    {
        auto it = m_files.find(key);
        if (it == m_files.end())
            return false;
        text = it->second;
        return true;
    }

private:
    std::map<std::string, std::string> m_files;
};
