-- First uploads of fresh devices' fighters, as the game sends them, over
-- 10,000 devices in turn (a repeated one re-sends the same values).
local reqs = {}
init = function(args)
  for i = 0, 9999 do
    local body = "alias=Uploader&name=wrk-upload-" .. i ..
      "&fighter=Arden%20Vale&power=4&strength=0&speed=1&level=1&powercount=1&fighternumber=0&win=0&loss=0"
    reqs[#reqs + 1] = wrk.format("POST", "/VornakeltrixNewFighter.php",
      {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
  end
  n = math.random(#reqs)
end
request = function()
  n = n % #reqs + 1
  return reqs[n]
end
