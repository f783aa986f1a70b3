#pragma once

#include <QString>
#include <functional>

// Keeps the search field's keyboard focus and the model's search mode in step. The field feeds
// it keys, its focus changes and the model's changes; it answers with model writes and focus
// requests. Nothing reacts to the state it starts from.
class SearchFocusController {
public:
    // The model fields it follows.
    struct Watched {
        qint64 focusToken = 0;
        bool searchActive = false;
        QString searchQuery;
        friend bool operator==(const Watched&, const Watched&) = default;
    };
    // What it does to the model and the field.
    struct Outputs {
        std::function<void(qint64 delta)> moveSelection;
        std::function<void()> activateSelected;
        std::function<void()> clearSearch;
        std::function<void(qint64)> setSelection;
        std::function<void(bool)> setSearchActive;
        // true: the field takes the focus; false: it gives the focus away.
        std::function<void(bool)> requestFocus;
    };
    enum class Key { down, up, enter, escape };

    SearchFocusController(Outputs outputs, Watched initial, bool focused = false);

    // Every key it is given is consumed, whatever the search state.
    void key(Key key);
    void focusChanged(bool focused);
    void modelChanged(const Watched& now);

    bool focused() const { return m_focused; }

private:
    Outputs m_out;
    Watched m_seen;
    bool m_focused;
};
