#pragma once

#include <QString>

#include <utility>
#include <vector>

// The prompt strings of the commands, keyed by command id: the text the message pane shows
// while a menu entry or a toolbar button of the command is under the mouse, then, after a
// line break, the tooltip of its toolbar button ("Save the active document\nSave").

// The message pane's text while no command is under the mouse.
inline constexpr char kIdleMessage[] = "Ready";

// Every command id with a prompt string, and that string.
const std::vector<std::pair<int, const char*>>& CommandPromptTable();
// The prompt string of `id`; empty when it has none.
QString CommandPrompt(int id);
// The part before the line break: the message pane's text.
QString CommandStatusText(int id);
// The part after the line break, or the whole prompt when it has no line break.
QString CommandToolTip(int id);
