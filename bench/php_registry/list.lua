-- Lists for the 10,000 seeded devices, in turn.
local reqs = {}
init = function(args)
  for i = 0, 9999 do
    local body = "name=bench-device-" .. ((i * 7717) % 10000)
    reqs[#reqs + 1] = wrk.format("POST", "/VornakeltrixListFighters.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
  end
  n = math.random(#reqs)
end
request = function()
  n = n % #reqs + 1
  return reqs[n]
end
