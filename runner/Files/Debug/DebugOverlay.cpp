#include "Files/Debug/DebugOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/IO/IO.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/Step.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/Timing.h"
#include "host/HostShell.h"

namespace {

constexpr uint32_t FLAG_SWITCHED_ON = RUNNER_DEBUG_OVERLAY_ON;
constexpr uint32_t FLAG_AUDIO_TEXT = RUNNER_DEBUG_AUDIO_TEXT;
constexpr uint32_t FLAG_TEXTURE_GROUPS = RUNNER_DEBUG_TEXTURE_GROUPS;
constexpr int HISTORY_POINTS = 2000;
constexpr int TIMING_SKIP_FRAMES = 5;

struct PlotHistory {
  int offset = 0;
  ImVector<ImVec2> points;
  void Add(float x, float y) {
    if (points.Size < HISTORY_POINTS) {
      points.push_back(ImVec2(x, y));
    } else {
      points[offset] = ImVec2(x, y);
      offset = (offset + 1) % HISTORY_POINTS;
    }
  }
  // The i-th point in time order.
  const ImVec2& At(int i) const { return points[(offset + i) % points.Size]; }
};

// An overlay window: its open flag follows the bits of the debug flags word it owns.
class KWDebugWindowBase {
 public:
  KWDebugWindowBase(const char* name, uint32_t mask) : name_(name), mask_(mask) {}
  virtual ~KWDebugWindowBase() = default;
  virtual void ReadFlags(uint32_t word) {
    if (mask_) open_ = (word & mask_ & ~FLAG_SWITCHED_ON) != 0;
  }
  virtual void Draw() = 0;
  virtual void WriteFlags(uint32_t* word) {
    if (!mask_) return;
    if (open_) *word |= mask_;
    else *word &= ~(mask_ & ~FLAG_SWITCHED_ON);
  }
  const std::string& Name() const { return name_; }
  bool open_ = false;

 protected:
  std::string name_;
  uint32_t mask_;
};

class KWFPSWindow : public KWDebugWindowBase {
 public:
  KWFPSWindow() : KWDebugWindowBase("FPS", FLAG_SWITCHED_ON | RUNNER_DEBUG_TIMING_WINDOW) {}
  void Draw() override;
  int framesDrawn = 0;

 private:
  PlotHistory* histories_ = nullptr;
  int historyCount_ = 0;
  float yTop_ = 0;
  float runningTime_ = 0;
  float historyLength_ = 10;
  bool stacked_ = false;
  int skip_ = TIMING_SKIP_FRAMES;

 public:
  ~KWFPSWindow() override { delete[] histories_; }
};

class KWLogWindow : public KWDebugWindowBase {
 public:
  KWLogWindow() : KWDebugWindowBase("Log", 0) {}
  void Draw() override;

 private:
  bool scrollToBottom_ = true;
};

class KWAudioWindow : public KWDebugWindowBase {
 public:
  KWAudioWindow() : KWDebugWindowBase("Audio", FLAG_SWITCHED_ON | RUNNER_DEBUG_AUDIO_WINDOW) {}
  void Draw() override;
};

struct OverlayState {
  ProfilerMarker markers[PROFILER_MARKER_MAX];
  int markerCount = 0;
  ProfilerMarker* stack[PROFILER_MARKER_MAX];
  int stackTop = 0;
  // Opens refused past the array's end: their closes must not close an outer marker.
  int droppedDepth = 0;
  bool frameStarted = false;
  bool guiFrameBegun = false;
  int64_t frameStart = 0;
  int64_t lastFrameTime = 0;  // the previous frame's "Total", for the timing window's title
  int textureSwaps = 0;
  int vertexBatches = 0;
  KWDebugWindowBase* windows[3] = {};
  DeviceTexture* fontTexture = nullptr;
  // The remembered states of a 2D drawing bracket.
  uint32_t savedStates[4] = {};
  float savedView[16] = {}, savedProjection[16] = {};
  bool drawOpen = false;
};
OverlayState S;

// The log: its own lock, since console lines come from any thread.
std::mutex s_logLock;
std::string s_log;

ImGuiContext* s_context = nullptr;
constexpr int kSavedStateIds[4] = {RS_ZTESTENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOGENABLE};

KWFPSWindow* Fps() { return static_cast<KWFPSWindow*>(S.windows[0]); }

bool TextureStillExists(DeviceTexture* texture) {
  for (DeviceTexture* t = GR_Texture_First(); t; t = t->next)
    if (t == texture) return true;
  return false;
}

void MakeFontTexture() {
  if (S.fontTexture && TextureStillExists(S.fontTexture)) return;
  S.fontTexture = nullptr;
  if (!Display_HasDevice()) return;
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  DeviceTexture* t = GR_Texture_CreateDevice(w, h, 0, 0, TEXTURE_FORMAT_RGBA8);
  if (!t) return;
  if (!Graphics::CopySurface(t, w, h, pixels, size_t(w) * h * 4, TEXTURE_FORMAT_RGBA8)) {
    GR_Texture_Destroy(t);
    return;
  }
  // Never flushed with the game's textures: the overlay keeps it for the run.
  t->flags |= TEXTURE_FLAG_NEVER_FLUSH;
  S.fontTexture = t;
  io.Fonts->SetTexID(t);
}

void SetupRenderState() {
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  if (w <= 0 || h <= 0) return;
  float world[16], view[16], projection[16];
  Matrix_Identity(world);
  Matrix_Identity(view);
  view[12] = -float(w / 2) - 1.0f / float(w);
  view[13] = 1.0f / float(h) - float(h / 2);
  view[14] = 16000.0f;
  Matrix_Build_Ortho(projection, float(w), -float(h), 1.0f, 32000.0f);
  GR_Matrix_Set_World_View_Projection(world, view, projection);
  g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
  g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
  g_RenderStateManager.SetRenderState(RS_LIGHTING, 0);
  g_RenderStateManager.SetRenderState(RS_FOGENABLE, 0);
  g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
}

void SaveStates() {
  for (int i = 0; i < 4; ++i) S.savedStates[i] = g_RenderStateManager.GetRenderState(kSavedStateIds[i]);
}
void RestoreStates() {
  for (int i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kSavedStateIds[i], S.savedStates[i]);
  g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
}

void RenderDrawData(ImDrawData* data) {
  const int fbW = int(data->DisplaySize.x * data->FramebufferScale.x);
  const int fbH = int(data->DisplaySize.y * data->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0) return;
  GR_Vertex_Flush();
  g_RenderStateManager.PushStates();
  SaveStates();
  float view[16], projection[16];
  GR_Matrix_Get(MATRIX_VIEW, view);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  SetupRenderState();
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) SetupRenderState();
        else cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
      const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      GR_Vertex_Flush();
      GR_Set_Scissor(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
      auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, static_cast<DeviceTexture*>(cmd.TextureId),
                                                       VERTEX_FORMAT_TEXTURED, int(cmd.ElemCount)));
      if (!v) continue;
      for (unsigned k = 0; k < cmd.ElemCount; ++k, v += 6) {
        const unsigned index = list->IdxBuffer[int(cmd.IdxOffset + k)] + cmd.VtxOffset;
        // An index past the list's vertices would read outside it: draw nothing there.
        const ImDrawVert& d = index < unsigned(list->VtxBuffer.Size) ? list->VtxBuffer[int(index)] : list->VtxBuffer[0];
        v[0] = d.uv.x;
        v[1] = d.uv.y;
        std::memcpy(&v[2], &d.col, 4);
        v[3] = d.pos.x;
        v[4] = d.pos.y;
        v[5] = 0;
      }
    }
  }
  GR_Vertex_Flush();
  RestoreStates();
  GR_Matrix_Set_World_View_Projection(nullptr, view, projection);
  g_RenderStateManager.PopStates(true);
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  GR_Set_Scissor(0, 0, w, h);
}

void FeedInput() {
  ImGuiIO& io = ImGui::GetIO();
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  io.DisplaySize = ImVec2(float(w), float(h));
  // The library refuses a frame that took no time; a paused or first frame has none.
  const double dt = double(g_Step.deltaTimeMicros) / 1000000.0;
  io.DeltaTime = dt > 0 ? float(dt) : 1.0f / 60.0f;
  io.MousePos = ImVec2(float(g_IO.current.x[0]), float(g_IO.current.y[0]));
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = IO_Mouse_Button_Down(b + 1, 0);
  io.MouseWheel = IO_MouseWheelUp(0) ? 1.0f : IO_MouseWheelDown(0) ? -1.0f : 0.0f;
  for (int vk = 0; vk < 256; ++vk) {
    const int k = DebugOverlay_MapKey(vk);
    if (k >= 0) io.KeysDown[k] = IO_KeyDown(vk);
  }
  io.KeyShift = IO_KeyDown(0x10);
  io.KeyCtrl = IO_KeyDown(0x11);
  io.KeyAlt = IO_KeyDown(0x12);
  io.KeySuper = IO_KeyDown(0x5B) || IO_KeyDown(0x5C);
}

const char* ClipboardGet(void*) {
  static std::string text;
  char* t = Host_ClipboardGetText();
  text = t ? t : "";
  std::free(t);
  return text.c_str();
}
void ClipboardSet(void*, const char* text) { Host_ClipboardSetText(text); }

void CreateContext() {
  if (s_context) return;
  IMGUI_CHECKVERSION();
  s_context = ImGui::CreateContext();
  ImGui::StyleColorsDark();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the game
  io.LogFilename = nullptr;
  io.BackendPlatformName = "imgui_impl_KW";
  io.BackendRendererName = "imgui_impl_kw_gfx";
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
  static const int kKeys[ImGuiKey_COUNT] = {0x09, 0x25, 0x27, 0x26, 0x28, 0x21, 0x22, 0x24, 0x23, 0x2D, 0x2E,
                                            0x08, 0x20, 0x0D, 0x1B, 0x0D, 'A', 'C', 'V', 'X', 'Y', 'Z'};
  for (int i = 0; i < ImGuiKey_COUNT; ++i) io.KeyMap[i] = kKeys[i];
  io.GetClipboardTextFn = ClipboardGet;
  io.SetClipboardTextFn = ClipboardSet;
}

void MakeWindows() {
  for (KWDebugWindowBase*& w : S.windows) {
    delete w;
    w = nullptr;
  }
  S.windows[0] = new KWFPSWindow;
  S.windows[1] = new KWLogWindow;
  S.windows[2] = new KWAudioWindow;
}

bool Live() { return s_context && S.fontTexture && S.windows[0]; }

void SyncGroupLine(const char* text, uint32_t rgb, void* context) {
  float* y = static_cast<float*>(context);
  // The lines come as 0xRRGGBB; the debug text takes the runner's 0xAABBGGRR.
  const uint32_t colour = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  Debug_DrawOutlinedText(10, *y, 0xFF000000u, colour, "%s", text);
  *y += ImGui::GetFontSize() + 2;
}

void DrawAudioDebugText() {
  if (!g_Audio.ogg) return;
  float y = 40;
  g_Audio.ogg->DrawSyncGroupDebug(SyncGroupLine, &y);
}

// Draws a line through a history's points inside the plot rectangle.
void PlotLine(ImDrawList* dl, const PlotHistory& h, ImVec2 lo, ImVec2 hi, float x0, float x1, float yTop, ImU32 col) {
  if (h.points.Size < 2 || x1 <= x0 || yTop <= 0) return;
  ImVec2 prev;
  for (int i = 0; i < h.points.Size; ++i) {
    const ImVec2& p = h.At(i);
    const ImVec2 q(lo.x + (p.x - x0) / (x1 - x0) * (hi.x - lo.x),
                   hi.y - std::min(p.y / yTop, 1.0f) * (hi.y - lo.y));
    if (i > 0 && p.x >= x0) dl->AddLine(prev, q, col);
    prev = q;
  }
}

ImU32 MarkerColour(uint32_t argb) {
  // 0xAARRGGBB to the library's 0xAABBGGRR.
  return (argb & 0xFF00FF00u) | ((argb & 0xFF) << 16) | ((argb >> 16) & 0xFF);
}

// The device layer's sources that are playing (white), paused (yellow) or stopped (red).
void DrawSourceTable() {
  ALCcontext* context = GetCurrentALContext();
  if (!context) return;
  if (!ImGui::BeginTable("##AudioTable", 7, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) return;
  static const char* const kColumns[7] = {"source", "buffer", "numProcessed", "numQueued", "gain", "name", "pos"};
  static const float kWidths[7] = {50, 50, 50, 50, 50, 0, 100};
  for (int i = 0; i < 7; ++i)
    ImGui::TableSetupColumn(kColumns[i], i == 5 ? ImGuiTableColumnFlags_WidthStretch : ImGuiTableColumnFlags_WidthFixed,
                            kWidths[i]);
  ImGui::TableHeadersRow();
  {
    MutexScope lock(&context->lock);
    for (ALsource* src = context->firstSource; src; src = src->next) {
      ImU32 colour;
      if (src->state == AL_PLAYING) colour = 0xFFFFFFFFu;
      else if (src->state == AL_PAUSED) colour = 0xFF00FFFFu;
      else if (src->state == AL_STOPPED) colour = 0xFF0000FFu;
      else continue;
      ImGui::PushStyleColor(ImGuiCol_Text, colour);
      ImGui::TableNextRow();
      const ALbuffer* b = src->currentBuffer;
      ImGui::TableNextColumn();
      ImGui::Text("%d", src->name);
      ImGui::TableNextColumn();
      ImGui::Text("%d", b ? b->name : -1);
      ImGui::TableNextColumn();
      ImGui::Text("%d", src->buffersProcessed);
      ImGui::TableNextColumn();
      ImGui::Text("%d", src->buffersQueued);
      ImGui::TableNextColumn();
      ImGui::Text("%d", int(src->gain * 65536.0f));
      ImGui::TableNextColumn();
      ImGui::Text("%-10s", b && b->fileName ? b->fileName : "none");
      ImGui::TableNextColumn();
      ImGui::Text("%08x", src->sampleOffset);
      ImGui::PopStyleColor();
    }
  }
  ImGui::EndTable();
}

}  // namespace

void KWFPSWindow::Draw() {
  if (skip_ > 0) {
    --skip_;
    return;
  }
  const int n = S.markerCount;
  if (!histories_ || historyCount_ != n) {
    delete[] histories_;
    histories_ = new PlotHistory[n > 0 ? n : 1];
    historyCount_ = n;
  }
  runningTime_ += ImGui::GetIO().DeltaTime;
  float sum = 0;
  for (int i = 0; i < n; ++i) {
    const float d = float(S.markers[i].end - S.markers[i].start) / 1000000.0f;
    if (i == 0) {
      histories_[0].Add(runningTime_, d);
    } else {
      sum += d;
      histories_[i].Add(runningTime_, sum);
    }
  }
  if (sum < 1.0f / 30.0f && sum > 0) yTop_ = std::max(yTop_, std::pow(10.0f, std::ceil(std::log10(sum))));
  if (yTop_ <= 0) yTop_ = 1.0f / 30.0f;
  int pw = 0, ph = 0;
  Graphics_GetPortSize(&pw, &ph);
  ImGui::SetNextWindowSize(ImVec2(float(pw) * 0.8f, 0), ImGuiCond_Once);  // height fits
  char title[160];
  std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", S.textureSwaps, S.vertexBatches,
                int(g_GlobalVars.fpsReal), name_.c_str());
  if (ImGui::Begin(title, &open_)) {
    ++framesDrawn;
    ImGui::Checkbox("Stacked", &stacked_);
    ImGui::SameLine();
    ImGui::Text("       ");
    ImGui::SameLine();
    ImGui::SliderFloat("History", &historyLength_, 1, 30, "%.1f s");
    // The scrolling graph, drawn with the library's own primitives.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float width = ImGui::GetContentRegionAvail().x;
    ImVec2 lo = ImGui::GetCursorScreenPos(), hi(lo.x + width, lo.y + 200);
    ImGui::InvisibleButton("##Scrolling", ImVec2(std::max(width, 1.0f), 200));
    dl->AddRectFilled(lo, hi, IM_COL32(20, 20, 20, 255));
    const float x0 = runningTime_ - historyLength_, x1 = runningTime_;
    if (stacked_)
      for (int i = 1; i < n; ++i) PlotLine(dl, histories_[i], lo, hi, x0, x1, yTop_, MarkerColour(S.markers[i].colour));
    if (n > 0) PlotLine(dl, histories_[0], lo, hi, x0, x1, yTop_, IM_COL32_WHITE);
    // This frame's markers as one stacked bar over 1/30 second.
    lo = ImGui::GetCursorScreenPos();
    hi = ImVec2(lo.x + width, lo.y + 50);
    ImGui::InvisibleButton("##BarGraph", ImVec2(std::max(width, 1.0f), 50));
    dl->AddRectFilled(lo, hi, IM_COL32(20, 20, 20, 255));
    float at = lo.x;
    for (int i = 1; i < n; ++i) {
      const float d = float(S.markers[i].end - S.markers[i].start) / 1000000.0f;
      const float next = std::min(hi.x, at + d / 0.0334f * width);
      dl->AddRectFilled(ImVec2(at, lo.y + 10), ImVec2(next, hi.y - 10), MarkerColour(S.markers[i].colour));
      if (ImGui::IsMouseHoveringRect(ImVec2(at, lo.y), ImVec2(next, hi.y)) && S.markers[i].name)
        ImGui::SetTooltip("%s", S.markers[i].name);
      at = next;
    }
  }
  ImGui::End();
}

void KWLogWindow::Draw() {
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("console", &open_)) {
    if (ImGui::Button("Clear")) {
      std::lock_guard<std::mutex> l(s_logLock);
      s_log.clear();
    }
    ImGui::SameLine();
    const bool copy = ImGui::Button("Copy");
    ImGui::Separator();
    ImGui::BeginChild("scrolling", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    if (copy) ImGui::LogToClipboard();
    {
      std::lock_guard<std::mutex> l(s_logLock);
      ImGui::TextUnformatted(s_log.data(), s_log.data() + s_log.size());
    }
    if (copy) ImGui::LogFinish();
    ImGui::PopStyleVar();
    if (scrollToBottom_) ImGui::SetScrollHereY(1.0f);
    scrollToBottom_ = false;
    ImGui::EndChild();
  }
  ImGui::End();
}

void KWAudioWindow::Draw() {
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Audio", &open_)) {
    ImGui::BeginChild("##Audio");
    if (g_Audio.ogg) {
      g_Audio.ogg->DrawSyncGroupDebug(
          [](const char* text, uint32_t rgb, void*) {
            ImGui::TextColored(ImVec4(float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255,
                                      float(rgb & 0xFF) / 255, 1),
                               "%s", text);
          },
          nullptr);
    } else {
      ImGui::TextUnformatted("no audio");
    }
    DrawSourceTable();
    ImGui::EndChild();
  }
  ImGui::End();
}

// --- markers --------------------------------------------------------------------------------------

void DebugOverlay_BeginMarker(uint32_t colour, const char* name) {
  if (!S.frameStarted) DebugOverlay_NewFrame();
  if (S.markerCount >= PROFILER_MARKER_MAX) {
    ++S.droppedDepth;
    return;
  }
  ProfilerMarker* m = &S.markers[S.markerCount++];
  m->start = Timing_Time();
  m->end = m->start;
  m->colour = colour;
  m->name = name;
  S.stack[S.stackTop++] = m;
}

void DebugOverlay_EndMarker() {
  if (S.droppedDepth > 0) {
    --S.droppedDepth;
    return;
  }
  if (S.stackTop <= 0) return;
  S.stack[--S.stackTop]->end = Timing_Time();
}

// Weak: a test program's fakes may stand in to trace the frame's phases (and pass on to
// the overlay's own while they trace nothing).
[[gnu::weak]] void Profiler_BeginMarker(uint32_t colour, const char* name) { DebugOverlay_BeginMarker(colour, name); }
[[gnu::weak]] void Profiler_EndMarker() { DebugOverlay_EndMarker(); }

int DebugOverlay_MarkerCount() { return S.markerCount; }
const ProfilerMarker* DebugOverlay_Markers() { return S.markers; }

// --- the frame ------------------------------------------------------------------------------------

void DebugOverlay_Init() {
  S.stackTop = 0;
  S.frameStarted = false;
  CreateContext();
  // Every start-up after a reset takes the console's lines again, unless another
  // receiver holds them.
  if (!Console_GetLogCallback()) Console_SetLogCallback(DebugOverlay_AppendLog);
  MakeFontTexture();
  if (!S.windows[0]) MakeWindows();
}

void DebugOverlay_NewFrame() {
  S.frameStarted = true;
  S.stackTop = 0;
  S.droppedDepth = 0;
  S.frameStart = Timing_Time();
  S.markerCount = 0;
  GR_Texture_TakeSwapCount();
  if (Live() && !S.guiFrameBegun) {
    ImGui::SetCurrentContext(s_context);
    FeedInput();
    ImGui::NewFrame();
    S.guiFrameBegun = true;
  }
  ProfilerMarker* total = &S.markers[S.markerCount++];
  *total = ProfilerMarker{S.frameStart, S.frameStart, PROFILER_TOTAL_COLOUR, "Total"};
  S.stack[S.stackTop++] = total;
}

void DebugOverlay_Render() {
  if (!S.frameStarted) DebugOverlay_NewFrame();
  if (S.stackTop > 0) S.stack[S.stackTop - 1]->end = Timing_Time();
  S.stackTop = 0;
  S.droppedDepth = 0;
  const int64_t total = S.markers[0].end - S.markers[0].start;
  const float fps = total > 0 ? float(1000000.0 / double(total)) : 0.0f;
  uint32_t& word = g_Options.debugFlags;
  if (S.guiFrameBegun) {
    S.textureSwaps = GR_Texture_TakeSwapCount();
    S.vertexBatches = GR_Vertex_FrameBatches();
    if (word != 0) {
      for (KWDebugWindowBase* w : S.windows) w->ReadFlags(word);
      if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("Debug")) {
          for (KWDebugWindowBase* w : S.windows) ImGui::MenuItem(w->Name().c_str(), nullptr, &w->open_);
          ImGui::EndMenu();
        }
        ImGui::SameLine(ImGui::GetWindowWidth() - 400);
        ImGui::Text("Kettleworks v%d.%d.%d.%d", 2023, 6, 0, 139);
        if (g_GameFile.header) {
          const int32_t* v = g_GameOptions.version;
          ImGui::SameLine();
          ImGui::Text(" - v%d.%d.%d.%d %s", v[0], v[1], v[2], v[3], g_GameFile.gameName ? g_GameFile.gameName : "");
        }
        ImGui::EndMainMenuBar();
      }
      for (KWDebugWindowBase* w : S.windows)
        if (w->open_) w->Draw();
      ImGui::Render();
      RenderDrawData(ImGui::GetDrawData());
      for (KWDebugWindowBase* w : S.windows) w->WriteFlags(&word);
    } else {
      // Nothing shows: the frame is ended without drawing.
      ImGui::EndFrame();
    }
    S.guiFrameBegun = false;
  }
  g_GlobalVars.fpsReal = fps;
  if ((word & (FLAG_AUDIO_TEXT | FLAG_TEXTURE_GROUPS)) && Display_HasDevice()) {
    DebugOverlay_BeginDraw();
    if (word & FLAG_AUDIO_TEXT) DrawAudioDebugText();
    if (word & FLAG_TEXTURE_GROUPS) TextureGroups_DrawDebugInfo();
    DebugOverlay_EndDraw();
  }
  S.frameStarted = false;
}

void DebugOverlay_BeginDraw() {
  GR_Vertex_Flush();
  g_RenderStateManager.PushStates();
  SaveStates();
  GR_Matrix_Get(MATRIX_VIEW, S.savedView);
  GR_Matrix_Get(MATRIX_PROJECTION, S.savedProjection);
  SetupRenderState();
  S.drawOpen = true;
}

void DebugOverlay_EndDraw() {
  if (!S.drawOpen) return;
  GR_Vertex_Flush();
  g_RenderStateManager.SetTexture(0, nullptr);
  RestoreStates();
  GR_Matrix_Set_World_View_Projection(nullptr, S.savedView, S.savedProjection);
  g_RenderStateManager.PopStates(true);
  S.drawOpen = false;
}

// --- debug text -------------------------------------------------------------------------------------
// The debug font is the GUI library's own (its atlas is the debug text texture).

namespace {
const ImFontGlyph* Glyph(unsigned c) {
  if (!s_context) return nullptr;
  ImFont* font = ImGui::GetIO().Fonts->Fonts.Size ? ImGui::GetIO().Fonts->Fonts[0] : nullptr;
  return font && font->IsLoaded() ? font->FindGlyphNoFallback(ImWchar(c)) : nullptr;
}
constexpr float kFallbackAdvance = 7.0f;
}  // namespace

int Debug_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text, int most) {
  if (!text) return 0;
  const float startX = x;
  for (int i = 0; text[i] && (most < 0 || i < most); ++i) {
    const unsigned c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      x = (std::floor(x / 64.0f) + 1) * 64.0f;
      continue;
    }
    const ImFontGlyph* g = Glyph(c);
    const float advance = g ? g->AdvanceX : kFallbackAdvance;
    if (g && c != ' ' && c < 137 && g->Visible && S.fontTexture) {
      auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, S.fontTexture, VERTEX_FORMAT_TEXTURED, 6));
      if (v) {
        const float l = float(int(x + g->X0 * xScale)), t = float(int(y + g->Y0 * yScale));
        const float r = x + g->X1 * xScale, b = y + g->Y1 * yScale;
        const float corners[6][4] = {{l, t, g->U0, g->V0}, {r, t, g->U1, g->V0}, {r, b, g->U1, g->V1},
                                     {r, b, g->U1, g->V1}, {l, b, g->U0, g->V1}, {l, t, g->U0, g->V0}};
        for (const auto& k : corners) {
          v[0] = k[2];
          v[1] = k[3];
          std::memcpy(&v[2], &colour, 4);
          v[3] = k[0];
          v[4] = k[1];
          v[5] = 0;
          v += 6;
        }
      }
    }
    x += advance * xScale;
  }
  return int(x - startX);
}

int Debug_DrawOutlinedText(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  static const float kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (const auto& o : kOffsets) Debug_DrawText(x + o[0], y + o[1], 1, 1, outline, text, -1);
  return Debug_DrawText(x, y, 1, 1, colour, text, -1) + 2;
}

int Debug_TextWidth(const char* text, int most) {
  if (!text) return 0;
  float x = 0;
  for (int i = 0; text[i] && (most < 0 || i < most); ++i) {
    const ImFontGlyph* g = Glyph(static_cast<unsigned char>(text[i]));
    x += g ? g->AdvanceX : kFallbackAdvance;
  }
  return int(x);
}

void Debug_AddFilledRect(float x, float y, float width, float height, uint32_t colour) {
  auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
  if (!v) return;
  const float corners[4][2] = {{x, y + height}, {x, y}, {x + width, y + height}, {x + width, y}};
  for (const auto& c : corners) {
    v[0] = c[0];
    v[1] = c[1];
    v[2] = 0;
    std::memcpy(&v[3], &colour, 4);
    v += 4;
  }
}

// --- input and the log ------------------------------------------------------------------------------

void DebugOverlay_AddInputChar(uint32_t character) {
  if (s_context) ImGui::GetIO().AddInputCharacter(character);
}

int DebugOverlay_MapKey(int vk) {
  // Backspace, tab, enter, pause, escape; space to the arrows; print screen, insert,
  // delete; digits, letters, the Windows keys; keypad digits and operators (not the
  // separator); F1-F12; left and right shift, control, alt; the punctuation keys.
  const bool known = vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x13 || vk == 0x1B ||
                     (vk >= 0x20 && vk <= 0x28) || (vk >= 0x2C && vk <= 0x2E) || (vk >= '0' && vk <= '9') ||
                     (vk >= 'A' && vk <= 'Z') || vk == 0x5B || vk == 0x5C || (vk >= 0x60 && vk <= 0x7B && vk != 0x6C) ||
                     (vk >= 0xA0 && vk <= 0xA5) || (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDE);
  // The GUI keeps its keys by our own codes: a known key's slot is its code.
  return known ? vk : -1;
}

void DebugOverlay_AppendLog(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> l(s_logLock);
  s_log.append(text);
  if (s_log.size() > DEBUG_LOG_LIMIT) {
    // Whole lines go from the front; a single line longer than the limit keeps its tail.
    size_t cut = s_log.size() - DEBUG_LOG_LIMIT;
    const size_t nl = s_log.find('\n', cut);
    if (nl != std::string::npos && nl + 1 < s_log.size()) cut = nl + 1;
    s_log.erase(0, cut);
  }
}

size_t DebugOverlay_CopyLog(char* out, size_t capacity) {
  std::lock_guard<std::mutex> l(s_logLock);
  if (out && capacity) {
    const size_t n = std::min(capacity - 1, s_log.size());
    std::memcpy(out, s_log.data(), n);
    out[n] = 0;
  }
  return s_log.size();
}

// --- queries and reset ------------------------------------------------------------------------------

bool DebugOverlay_IsLive() { return Live(); }

bool DebugOverlay_WindowOpen(int window) {
  return window >= 0 && window < 3 && S.windows[window] && S.windows[window]->open_;
}
void DebugOverlay_SetWindowOpen(int window, bool open) {
  if (window < 0 || window >= 3 || !S.windows[window]) return;
  S.windows[window]->open_ = open;
  S.windows[window]->WriteFlags(&g_Options.debugFlags);
}

int DebugOverlay_TimingFramesDrawn() { return Fps() ? Fps()->framesDrawn : 0; }

void DebugOverlay_ResetState() {
  if (S.guiFrameBegun && s_context) ImGui::EndFrame();
  for (KWDebugWindowBase*& w : S.windows) {
    delete w;
    w = nullptr;
  }
  // The device textures are gone with the graphics layer's reset; the font texture is
  // made again by the next start-up.
  if (s_context) ImGui::GetIO().Fonts->SetTexID(nullptr);
  S.markerCount = 0;
  S.stackTop = 0;
  S.droppedDepth = 0;
  S.frameStarted = false;
  S.guiFrameBegun = false;
  S.frameStart = 0;
  S.textureSwaps = S.vertexBatches = 0;
  S.fontTexture = nullptr;
  S.drawOpen = false;
  if (Console_GetLogCallback() == DebugOverlay_AppendLog) Console_SetLogCallback(nullptr);
  std::lock_guard<std::mutex> l(s_logLock);
  std::string().swap(s_log);
}

bool DebugOverlay_StateIsFresh() {
  std::lock_guard<std::mutex> l(s_logLock);
  return S.markerCount == 0 && S.stackTop == 0 && !S.frameStarted && !S.guiFrameBegun && !S.windows[0] &&
         !S.fontTexture && s_log.empty();
}
