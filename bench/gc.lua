-- The workload of bench/gc.cpp's incremental steps in Lua, for its memory: N live
-- tables of two fields held by holder tables of 1000 fields each; every frame makes
-- A new ones of which 1 in 10 replaces a random member of a random holder (the same
-- 32-bit LCG as the C++ program). Lua's own incremental collector runs as it likes.
--   lua5.4 gc.lua [live] [per frame] [frames]
-- Prints: peak_rss_kb mean_frame_us
local LIVE = tonumber(arg and arg[1]) or 100000
local PER_FRAME = tonumber(arg and arg[2]) or 1000
local FRAMES = tonumber(arg and arg[3]) or 2000
local PER_HOLDER = 1000

local names = {}
for i = 0, PER_HOLDER - 1 do names[i] = "m" .. i end

local holders = {}
local function make(i) return {x = i, y = -i} end
for h = 1, math.ceil(LIVE / PER_HOLDER) do
  local holder = {}
  for i = 0, PER_HOLDER - 1 do holder[names[i]] = make(i) end
  holders[h] = holder
end

local next = 0
local t0 = os.clock()
for _ = 1, FRAMES do
  for i = 0, PER_FRAME - 1 do
    local o = make(i)
    if i % 10 == 0 then
      next = (next * 1664525 + 1013904223) % 4294967296
      local holder = holders[((next >> 8) % #holders) + 1]
      holder[names[(next >> 4) % PER_HOLDER]] = o
    end
  end
end
local elapsed = (os.clock() - t0) * 1e6

local peak = 0
local f = io.open("/proc/self/status")
if f then
  for line in f:lines() do
    local kb = line:match("^VmHWM:%s+(%d+)")
    if kb then peak = tonumber(kb) end
  end
  f:close()
end
print(string.format("%d %.1f", peak, elapsed / FRAMES))
