#pragma once
// The engine's script dialogs: modal message, question, text-entry and file-name
// dialogs, and the asynchronous message, question, text-entry and login dialogs whose
// answers reach the game as the asynchronous Dialog event (63).
//
// Message and question dialogs are SDL message boxes over the game window. Text entry,
// login and file names have no SDL form: in a window they answer Cancel, and in a
// headless run (or without a window) the scripted provider answers: each dialog takes
// the next scripted answer, and with none left it is cancelled (file dialogs give "").
// Asynchronous dialogs are shown one at a time, oldest first, each once the previous
// answer has been delivered. Game thread only.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum DialogKind : int32_t { DIALOG_INPUT = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3,
                            DIALOG_OPEN_FILE = 4, DIALOG_SAVE_FILE = 5 };

struct DialogAnswer {
  bool ok = false;       // OK or Yes; false for Cancel or No
  std::string text;      // entered text, user name or chosen path
  std::string password;  // login only
  bool keepDefault = false;  // OK with the default text left as it was
  bool operator==(const DialogAnswer&) const = default;
};

struct DialogRequest {
  int32_t id = -1;
  DialogKind kind = DIALOG_MESSAGE;
  std::string caption, prompt, defaultText;  // login: defaultText user name, prompt password
  bool operator==(const DialogRequest&) const = default;
};

struct DialogState {
  std::deque<DialogAnswer> scripted;  // the scripted provider's answers, first first
  std::deque<DialogRequest> queue;    // asynchronous requests not yet delivered, oldest first
  int32_t shownId = -1;               // the asynchronous request on screen
  // Every dialog shown, as "kind:caption:prompt", for the scripted provider's callers.
  std::vector<std::string> shown;
  bool operator==(const DialogState&) const = default;
};
extern DialogState g_Dialog;

void Dialog_PushScriptedAnswer(const DialogAnswer& answer);

// Modal dialogs. InputQuery: true and the entered text in *out for OK, false for Cancel.
bool InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out);
bool ShowQuestion(const char* caption, const char* prompt);
void ShowMessageDialog(const char* caption, const char* text);
// File names: the chosen path, "" when nothing was chosen. A path the user chose is
// added to the read (open) or write (save) list of the file sandbox.
std::string DoGetOpenFileName(const char* filter, const char* name, const char* folder, const char* title);
std::string DoGetSaveFileName(const char* filter, const char* name, const char* folder, const char* title);

// Asynchronous dialogs: the request id.
int32_t InputQueryAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t ShowQuestionAsync(const char* caption, const char* prompt);
int32_t ShowMessageAsync(const char* caption, const char* message);
int32_t LoginQueryAsync(const char* user, const char* password);

// The runner's reset.
void Dialog_Reset();
