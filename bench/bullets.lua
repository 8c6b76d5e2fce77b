-- The bullet frame of bench/bullets.cpp in Lua, run by lua5.4 and luajit on the same
-- workload: N bullets in a 2000 x 2000 room, each moved per frame by a step function
-- (x += lengthdir_x(spd, dir), y += lengthdir_y(spd, dir)), destroyed when it leaves
-- the room and replaced by a new one at a random place. Bullets made during a frame
-- are first moved in the next one; the dead are taken out after the walk, order kept.
-- The random numbers are the same 32-bit LCG as the C++ program's.
--   lua5.4 bullets.lua [bullets] [frames]
-- Prints: mean_us p99_us first100_mean_us last100_mean_us destroyed_per_frame
local N = tonumber(arg and arg[1]) or 10000
local FRAMES = tonumber(arg and arg[2]) or 600
local W, H = 2000, 2000

local seed = 12345
local function rand01()
  seed = (seed * 1664525 + 1013904223) % 4294967296
  return seed / 4294967296
end

local cos, sin, pi = math.cos, math.sin, math.pi
local function lengthdir_x(len, dir) return len * cos(dir * pi / 180) end
local function lengthdir_y(len, dir) return -(len * sin(dir * pi / 180)) end

local bullets, count = {}, 0
local destroyed = 0

local function create(x, y)
  count = count + 1
  bullets[count] = {x = x, y = y, spd = 2 + rand01() * 4, dir = rand01() * 360, dead = false}
end

local function step(b)
  b.x = b.x + lengthdir_x(b.spd, b.dir)
  b.y = b.y + lengthdir_y(b.spd, b.dir)
  if b.x < 0 or b.x > W or b.y < 0 or b.y > H then
    b.dead = true
    destroyed = destroyed + 1
    create(rand01() * W, rand01() * H)
  end
end

for _ = 1, N do create(rand01() * W, rand01() * H) end

local times = {}
for f = 1, FRAMES do
  local t0 = os.clock()
  local n = count
  for i = 1, n do
    local b = bullets[i]
    if not b.dead then step(b) end
  end
  local j = 0
  for i = 1, count do
    local b = bullets[i]
    if not b.dead then
      j = j + 1
      bullets[j] = b
    end
  end
  for i = j + 1, count do bullets[i] = nil end
  count = j
  times[f] = (os.clock() - t0) * 1e6
end

local function mean(from, to)
  local s = 0
  for i = from, to do s = s + times[i] end
  return s / (to - from + 1)
end
local sorted = {}
for i = 1, FRAMES do sorted[i] = times[i] end
table.sort(sorted)
local p99 = sorted[math.min(FRAMES, math.floor(FRAMES * 99 / 100) + 1)]
local tail = math.min(100, FRAMES)
print(string.format("%.1f %.1f %.1f %.1f %.1f", mean(1, FRAMES), p99, mean(1, tail), mean(FRAMES - tail + 1, FRAMES),
                    destroyed / FRAMES))
