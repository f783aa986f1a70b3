/*
 * Turns keys, focus changes and model changes into calls on the outputs it was given. It remembers
 * the last model fields and the last focus state, so a focus or model report that brings no
 * difference does nothing.
 */
#include "app/search/SearchFocusController.h"

SearchFocusController::SearchFocusController(Outputs outputs, Watched initial, bool focused)
    : m_out(std::move(outputs)), m_seen(std::move(initial)), m_focused(focused) {}

void SearchFocusController::key(Key key) {
    switch (key) {
    case Key::down:
        m_out.moveSelection(+1);
        break;
    case Key::up:
        m_out.moveSelection(-1);
        break;
    case Key::enter:
        m_out.activateSelected();
        break;
    case Key::escape:
        m_out.clearSearch();
        m_out.requestFocus(false);
        break;
    }
}

void SearchFocusController::focusChanged(bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    // Only gaining the focus turns search mode on; losing it leaves the mode as it is.
    if (focused) m_out.setSearchActive(true);
}

void SearchFocusController::modelChanged(const Watched& now) {
    // Recorded first: the reactions write the model, which reports back here at once.
    const Watched before = std::exchange(m_seen, now);
    if (now.focusToken != before.focusToken) m_out.requestFocus(true);
    // Checked after the token: when one change both asks for the focus and ends the search, giving
    // it away comes last.
    if (now.searchActive != before.searchActive && !now.searchActive) m_out.requestFocus(false);
    if (now.searchQuery != before.searchQuery) {
        m_out.setSelection(0);
        if (m_focused) m_out.setSearchActive(true);
    }
}
