-- wrk: GET every path of a list (one a line, given after --), each thread starting at its own
-- offset and going round. Headers given with -H (the session cookie) go with every request.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("tid", threads)
end

local paths, i = {}, 0
function init(args)
  for line in io.lines(args[1]) do
    if #line > 0 then paths[#paths + 1] = line end
  end
  assert(#paths > 0, "empty path list: " .. tostring(args[1]))
  i = math.floor(((tid or 1) - 1) * #paths / 2)
end

function request()
  i = i % #paths + 1
  return wrk.format("GET", paths[i])
end
