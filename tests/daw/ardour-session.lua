-- A headless Ardour session (run by ardour7-lua) with one MIDI track whose instrument is Halyard
-- and the test probe after it. It prints what happens as lines the calling script checks:
--   READY                         the session, the track and both processors exist
--   PROCESSORS <name>|<name>...   the track's visible processors, in order
--   PARAMETER <index> <name>      the parameter the test changes
--   EVENTS <phase>: <hex>|<hex>   what the probe recorded in that phase
--   ERROR <text>                  a step failed; nothing after it ran
-- Environment: HALYARD_SESSION_DIR (a folder that does not exist yet), HALYARD_PARAMETER (the
-- full name of the parameter to set to 1.0), HALYARD_WAIT_MS (how long to wait for events).

local session_dir = os.getenv ("HALYARD_SESSION_DIR")
local parameter_name = os.getenv ("HALYARD_PARAMETER")
local wait_ms = tonumber (os.getenv ("HALYARD_WAIT_MS") or "5000")

local function fail (text)
	error ({ text = text })
end

-- The events the probe has recorded since it started, as hex texts.
local function recorded (probe)
	local shm = probe:to_insert ():plugin (0):to_luaproc ():shmem ()
	local count = shm:atomic_get_int (0)
	local slots = shm:to_int (1):array ()
	local events = {}
	for k = 0, count - 1 do
		local bytes = {}
		for j = 1, math.min (slots[k * 4 + 1], 3) do
			bytes[#bytes + 1] = string.format ("%02X", slots[k * 4 + 1 + j])
		end
		events[#events + 1] = table.concat (bytes, " ")
	end
	return events
end

-- Waits until the probe holds more than `seen` events, then one more moment for any that follow
-- in the same burst; answers the new ones.
local function wait_for_events (probe, seen)
	local waited = 0
	while #recorded (probe) <= seen and waited < wait_ms do
		ARDOUR.LuaAPI.usleep (20000)
		waited = waited + 20
	end
	ARDOUR.LuaAPI.usleep (100000)
	local all = recorded (probe)
	local new = {}
	for k = seen + 1, #all do
		new[#new + 1] = all[k]
	end
	return new
end

local function run ()
	ARDOUR.config ():set_hide_dummy_backend (false)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	if backend == nil then fail ("no dummy audio backend") end
	backend:set_device_name ("Silence")
	if create_session (session_dir, "halyard", 48000) == nil or Session == nil then
		fail ("could not create a session in " .. session_dir)
	end

	local info = nil
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.LXVST and p.name == "Halyard" then info = p end
	end
	if info == nil then fail ("Ardour lists no LXVST plug-in named Halyard") end

	-- As a user adds an instrument track: MIDI in, stereo out, the instrument in place.
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, info, nil, nil, 1, "Halyard", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true, false)
	if tracks:size () ~= 1 then fail ("could not create a MIDI track with Halyard") end
	local track = tracks:front ()
	local halyard = track:nth_plugin (0)
	if halyard:isnil () then fail ("the track has no instrument") end

	local probe = ARDOUR.LuaAPI.new_luaproc (Session, "Halyard Test Probe")
	if probe:isnil () then fail ("the probe DSP script was not found") end
	-- Index 1 of the visible processors: right after the instrument, before the fader.
	if track:add_processor_by_index (probe, 1, nil, true) ~= 0 then fail ("could not add the probe") end

	local names = {}
	local k = 0
	while true do
		local p = track:nth_processor (k)
		if p:isnil () then break end
		if p:display_to_user () then names[#names + 1] = p:name () end
		k = k + 1
	end
	print ("READY")
	print ("PROCESSORS " .. table.concat (names, "|"))

	local plugin = halyard:to_insert ():plugin (0)
	local index = nil
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == parameter_name then index = i break end
	end
	if index == nil then fail ("Halyard has no parameter named " .. parameter_name) end
	print (string.format ("PARAMETER %d %s", index, parameter_name))

	-- Let a few blocks pass first: whatever the plug-in sends unasked shows up here.
	ARDOUR.LuaAPI.usleep (200000)
	local idle = recorded (probe)
	print ("EVENTS idle: " .. table.concat (idle, "|"))

	if not ARDOUR.LuaAPI.set_processor_param (halyard, index, 1.0) then
		fail ("could not set parameter " .. index)
	end
	local changed = wait_for_events (probe, #idle)
	print ("EVENTS change: " .. table.concat (changed, "|"))

	-- A note on the track's input, as from a keyboard.
	local parser = ARDOUR.RawMidiParser ()
	local midi_track = track:to_track ():to_midi_track ()
	for _, byte in ipairs ({ 0x90, 0x3C, 0x64 }) do
		if parser:process_byte (byte) then
			midi_track:write_immediate_event (Evoral.EventType.MIDI_EVENT, parser:buffer_size (),
			                                  parser:midi_buffer ())
		end
	end
	local echoed = wait_for_events (probe, #idle + #changed)
	print ("EVENTS note: " .. table.concat (echoed, "|"))
end

local ok, err = pcall (run)
if not ok then
	print ("ERROR " .. (type (err) == "table" and err.text or tostring (err)))
end
if Session ~= nil then close_session () end
print ("DONE")
