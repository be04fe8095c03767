-- wrk script of the ranking server benchmark: every request is another
-- submission, taken in turn from the file named by $VX_BENCH_QUERIES (one
-- query a line); done() prints one line the shell script reads.
local queries = {}
for line in io.lines(os.getenv("VX_BENCH_QUERIES")) do queries[#queries + 1] = line end
local path = os.getenv("VX_BENCH_PATH")
local counter = 0
local thread_count = 0
local threads = {}

function setup(thread)
  thread_count = thread_count + 1
  thread:set("offset", thread_count)
  table.insert(threads, thread)
end

function init(args)
  counter = offset * 1000003
end

function request()
  counter = counter + 1
  return wrk.format("GET", path .. "?" .. queries[(counter % #queries) + 1])
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  io.write(string.format("RESULT %d %.1f %.2f %.2f %d %d\n", summary.requests, summary.requests / seconds,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    summary.errors.status, summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout))
end
