// One Audio Playback Ended event per play, whether its source ran dry or was stopped.
#include "Files/Run/Async.h"
#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Files/Support/Support_Data_Structures.h"

EndOfPlaybackManager::EndOfPlaybackManager() { Mutex_Init(&m_mutex, "EndOfPlaybackManager Mutex"); }

EndOfPlaybackManager::~EndOfPlaybackManager() { Mutex_Destroy(&m_mutex); }

void EndOfPlaybackManager::AddPlay(int source, int voiceId, int assetIndex) {
  MutexScope lock(&m_mutex);
  m_pending[source].plays.push_back(Play{voiceId, assetIndex, false});
}

// A play is reported once: a source is named in the ended queue at most as often as it
// has plays pending. The caller holds the mutex.
void EndOfPlaybackManager::MarkEnded(int source) {
  Pending& p = m_pending[source];
  if (p.ended >= (int)p.plays.size()) return;
  ++p.ended;
  m_ended.push_back(source);
}

void EndOfPlaybackManager::MarkStopped(int source) {
  MutexScope lock(&m_mutex);
  auto it = m_pending.find(source);
  if (it == m_pending.end() || it->second.ended >= (int)it->second.plays.size()) return;
  it->second.plays.back().wasStopped = true;
  MarkEnded(source);
}

void EndOfPlaybackManager::SourcesEnded(const int* sources, int count) {
  if (count <= 0 || !sources) return;
  MutexScope lock(&m_mutex);
  for (int i = 0; i < count; ++i) MarkEnded(sources[i]);
}

void EndOfPlaybackManager::StopAll() {
  MutexScope lock(&m_mutex);
  for (auto& [source, p] : m_pending) {
    for (Play& play : p.plays) {
      play.wasStopped = true;
      m_ready.push_back(play);
    }
  }
  m_pending.clear();
  m_ended.clear();
}

void EndOfPlaybackManager::Post() {
  {
    MutexScope lock(&m_mutex);
    while (!m_ended.empty()) {
      const int source = m_ended.front();
      m_ended.pop_front();
      Pending& p = m_pending[source];
      if (p.plays.empty()) continue;
      m_ready.push_back(p.plays.front());
      p.plays.pop_front();
      --p.ended;
    }
  }
  std::vector<Play> ready;
  ready.swap(m_ready);
  for (const Play& play : ready) {
    const char* none = nullptr;
    const int map = CreateDsMap(3, "sound_id", (double)play.voiceId, none, "asset_id", (double)play.assetIndex, none,
                                "was_stopped", play.wasStopped ? 1.0 : 0.0, none);
    Async_PostMapEvent(map, 80);
  }
}

void EndOfPlaybackManager::Clear() {
  MutexScope lock(&m_mutex);
  m_pending.clear();
  m_ended.clear();
  m_ready.clear();
}
