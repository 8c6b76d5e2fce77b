#include "Files/IO/Dialogs.h"

#include <cstdlib>

#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "host/HostDialog.h"
#include "host/HostWindow.h"

DialogState g_Dialog;

namespace {

constexpr int kDialogEvent = 63;

struct DialogContext : HTTP_REQ_CONTEXT {
  DialogKind kind;
  DialogAnswer answer;
  DialogContext(DialogKind k, HttpProcessCallback process)
      : HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, nullptr, false), kind(k) {}
};

bool Headless() { return g_Options.headless || !Host_HasWindow(); }

const char* KindName(DialogKind kind) {
  static const char* const names[] = {"input", "question", "message", "login", "open", "save"};
  return names[kind];
}

// The answer of whichever provider serves this run.
DialogAnswer Provide(DialogKind kind, const std::string& caption, const std::string& prompt,
                     const std::string& defaultText = "") {
  if (!Headless()) {
    if (kind == DIALOG_QUESTION) {
      const int yes = Host_ShowQuestionBox(caption.c_str(), prompt.c_str(), false);
      if (yes >= 0) return {yes == 1, yes == 1 ? "1" : "", ""};
    } else if (kind == DIALOG_MESSAGE) {
      if (Host_ShowCaptionedMessage(caption.c_str(), prompt.c_str(), false)) return {true, "OK", ""};
    } else {
      // No SDL form for text entry, login or file names: Cancel.
      return {};
    }
  }
  g_Dialog.shown.push_back(std::string(KindName(kind)) + ":" + caption + ":" + prompt);
  if (kind == DIALOG_MESSAGE) return {true, "OK", ""};
  if (g_Dialog.scripted.empty()) return {};  // Cancel
  DialogAnswer a = g_Dialog.scripted.front();
  g_Dialog.scripted.pop_front();
  if (kind == DIALOG_QUESTION) a.text = a.ok ? "1" : "";
  if (a.keepDefault) a.text = defaultText;
  return a;
}

struct Finder {
  int32_t id;
  DialogContext* found;
};

void FindContext(HTTP_REQ_CONTEXT* c, void* user) {
  Finder* f = static_cast<Finder*>(user);
  if (c->m_id == f->id && c->m_processCallback && !f->found) f->found = dynamic_cast<DialogContext*>(c);
}

void ShowNext();

// Builds the Dialog event's map, then opens the next queued dialog so that it is on
// screen before this answer's event runs.
int Deliver(HTTP_REQ_CONTEXT* context, void*, int* mapIndex) {
  DialogContext* c = static_cast<DialogContext*>(context);
  const int map = DsMap_Create();
  DsMap_AddDoubleLocked(map, "id", c->m_id);
  const DialogAnswer& a = c->answer;
  switch (c->kind) {
    case DIALOG_LOGIN: {
      const bool ok = a.ok && !a.text.empty();
      DsMap_AddStringLocked(map, "username", a.ok ? a.text.c_str() : "");
      DsMap_AddStringLocked(map, "password", a.ok ? a.password.c_str() : "");
      DsMap_AddDoubleLocked(map, "status", ok ? double(a.text.size() + 1) : 0.0);
      break;
    }
    case DIALOG_MESSAGE:
      DsMap_AddDoubleLocked(map, "status", 1);
      break;
    default: {
      const std::string text = a.ok ? a.text : "";
      DsMap_AddStringLocked(map, "result", text.c_str());
      DsMap_AddDoubleLocked(map, "value", std::atof(text.c_str()));
      DsMap_AddDoubleLocked(map, "status", a.ok ? 1 : 0);
      break;
    }
  }
  *mapIndex = map;
  for (auto it = g_Dialog.queue.begin(); it != g_Dialog.queue.end(); ++it) {
    if (it->id == c->m_id) {
      g_Dialog.queue.erase(it);
      break;
    }
  }
  if (g_Dialog.shownId == c->m_id) g_Dialog.shownId = -1;
  ShowNext();
  return kDialogEvent;
}

void ShowNext() {
  if (g_Dialog.shownId >= 0 || g_Dialog.queue.empty()) return;
  const DialogRequest r = g_Dialog.queue.front();
  g_Dialog.shownId = r.id;
  DialogAnswer answer = r.kind == DIALOG_LOGIN ? Provide(r.kind, "Login", "", r.defaultText)
                                               : Provide(r.kind, r.caption, r.prompt, r.defaultText);
  HttpMutex_Lock();
  Finder f{r.id, nullptr};
  Async_ForEach(FindContext, &f);
  if (f.found) {
    f.found->answer = answer;
    f.found->m_state.store(HTTP_STATE_COMPLETE);
  }
  HttpMutex_Unlock();
  if (!f.found) {
    // The request was dropped (the runner's reset): move on.
    g_Dialog.queue.pop_front();
    g_Dialog.shownId = -1;
    ShowNext();
  }
}

int32_t Queue(DialogKind kind, const char* a, const char* b, const char* c) {
  DialogContext* context = new DialogContext(kind, Deliver);
  DialogRequest r;
  r.id = context->m_id;
  r.kind = kind;
  r.caption = a ? a : "";
  r.prompt = b ? b : "";
  r.defaultText = c ? c : "";
  g_Dialog.queue.push_back(r);
  ShowNext();
  return r.id;
}

std::string FileDialog(DialogKind kind, const char* name) {
  const DialogAnswer a = Provide(kind, "", name ? name : "");
  if (!a.ok || a.text.empty()) return "";
  // Only a path the user chose widens the sandbox; a cancelled dialog never does.
  FilePathList_Add(kind == DIALOG_OPEN_FILE ? FILE_PATH_LIST_READ : FILE_PATH_LIST_WRITE, a.text.c_str(), false);
  return a.text;
}

}  // namespace

void Dialog_PushScriptedAnswer(const DialogAnswer& answer) { g_Dialog.scripted.push_back(answer); }

bool InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out) {
  const DialogAnswer a =
      Provide(DIALOG_INPUT, caption ? caption : "", prompt ? prompt : "", defaultText ? defaultText : "");
  if (!a.ok) return false;
  *out = a.text;
  return true;
}

bool ShowQuestion(const char* caption, const char* prompt) {
  return Provide(DIALOG_QUESTION, caption ? caption : "", prompt ? prompt : "").ok;
}

void ShowMessageDialog(const char* caption, const char* text) {
  Provide(DIALOG_MESSAGE, caption ? caption : "", text ? text : "");
}

std::string DoGetOpenFileName(const char*, const char* name, const char*, const char*) {
  return FileDialog(DIALOG_OPEN_FILE, name);
}

std::string DoGetSaveFileName(const char*, const char* name, const char*, const char*) {
  return FileDialog(DIALOG_SAVE_FILE, name);
}

int32_t InputQueryAsync(const char* caption, const char* prompt, const char* defaultText) {
  return Queue(DIALOG_INPUT, caption, prompt, defaultText);
}
int32_t ShowQuestionAsync(const char* caption, const char* prompt) { return Queue(DIALOG_QUESTION, caption, prompt, nullptr); }
int32_t ShowMessageAsync(const char* caption, const char* message) { return Queue(DIALOG_MESSAGE, caption, message, nullptr); }
int32_t LoginQueryAsync(const char* user, const char* password) { return Queue(DIALOG_LOGIN, nullptr, password, user); }

void Dialog_Reset() { g_Dialog = DialogState{}; }
