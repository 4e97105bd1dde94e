#pragma once

#include "platform/Platform.h"

#include <string>
#include <string_view>

namespace platform {

// A text that holds a password: every byte it held is overwritten when it takes another value or goes,
// in a copy and in the object it was moved from alike, so that no freed memory keeps it.
class SecretText
{
public:
    SecretText() = default;
    SecretText(std::string_view text) : m_text(text) {}
    SecretText(const SecretText& other) : m_text(other.m_text) {}
    // Copied rather than moved: a moved-from short text keeps its bytes in the object.
    SecretText(SecretText&& other) : m_text(other.m_text) { secureClear(other.m_text); }
    ~SecretText() { secureClear(m_text); }

    SecretText& operator=(const SecretText& other)
    {
        if (this != &other)
            assign(other.m_text);
        return *this;
    }
    SecretText& operator=(SecretText&& other)
    {
        if (this != &other) {
            assign(other.m_text);
            secureClear(other.m_text);
        }
        return *this;
    }
    SecretText& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    const char* c_str() const { return m_text.c_str(); }
    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    void clear() { secureClear(m_text); }

private:
    void assign(std::string_view text)
    {
        // Built apart first, as `text` may lie in our own bytes; the old block, freed with `next`, is
        // cleared before.
        std::string next(text);
        secureClear(m_text);
        m_text.swap(next);
    }

    std::string m_text;
};

} // namespace platform
