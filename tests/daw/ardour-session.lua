-- A headless Ardour session (run by ardour7-lua) with one MIDI track whose instrument is Halyard
-- and the test probe after it. It prints what happens as lines the calling script checks:
--   READY                         the session, the track and both processors exist
--   PROCESSORS <name>|<name>...   the track's visible processors, in order
--   EVENTS <phase>: <hex>|<hex>   what the probe recorded in that phase ("idle", "set NAME",
--                                 "note", "reload")
--   VALUE <name> <value>          a changed parameter's value (after the session was loaded)
--   PARAMETERS <v>,<v>,...        every parameter's value as Ardour holds it, when saved and
--                                 when loaded
--   ERROR <text>                  a step failed; nothing after it ran
-- Environment: HALYARD_SESSION_DIR (a folder that does not exist yet), HALYARD_PLUGIN_TYPE
-- (LXVST or VST3), HALYARD_CHANGES (full parameter names to set to the top of their range, 1.0
-- normalized, one after the other,
-- separated by '|'), HALYARD_WAIT_MS (how long to wait for events), HALYARD_SAVE (1: save the
-- session at the end), HALYARD_LOAD (1: instead of making a session, load the one saved in
-- HALYARD_SESSION_DIR and report what the plug-in holds and sends after the load). Loading
-- takes a process of its own: Ardour 7.3's headless session crashes when a session is loaded
-- after another was closed in the same process.

local session_dir = os.getenv ("HALYARD_SESSION_DIR")
local plugin_type = os.getenv ("HALYARD_PLUGIN_TYPE") or "LXVST"
local changes = os.getenv ("HALYARD_CHANGES") or ""
local wait_ms = tonumber (os.getenv ("HALYARD_WAIT_MS") or "5000")
local save = os.getenv ("HALYARD_SAVE") == "1"
local load = os.getenv ("HALYARD_LOAD") == "1"
local session_name = "halyard"
local slot = 17 -- the probe's size and 16 bytes per event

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
		for j = 1, math.min (slots[k * slot + 1], slot - 1) do
			bytes[#bytes + 1] = string.format ("%02X", slots[k * slot + 1 + j])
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

local function start_engine ()
	ARDOUR.config ():set_hide_dummy_backend (false)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	if backend == nil then fail ("no dummy audio backend") end
	backend:set_device_name ("Silence")
end

-- The track's visible processors: Halyard and, right after it, the probe.
local function processors (track)
	local found = {}
	local k = 0
	while true do
		local p = track:nth_processor (k)
		if p:isnil () then break end
		if p:display_to_user () then found[#found + 1] = p end
		k = k + 1
	end
	return found
end

local function parameter_index (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == name then return i end
	end
	fail ("Halyard has no parameter named " .. name)
end

-- The top of a parameter's range as Ardour sets it: 1.0 for a VST 2 plug-in, the largest plain
-- value for a VST 3 one.
local function upper (plugin, index)
	local _, t = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
	return t[2].upper
end

-- Every parameter's value as Ardour holds it, on one line.
local function print_values (halyard)
	local plugin = halyard:to_insert ():plugin (0)
	local all = {}
	for i = 0, plugin:parameter_count () - 1 do
		all[#all + 1] = string.format ("%g", ARDOUR.LuaAPI.get_processor_param (halyard, i, false))
	end
	print ("PARAMETERS " .. table.concat (all, ","))
end

local function print_changed (halyard, names)
	local plugin = halyard:to_insert ():plugin (0)
	for _, name in ipairs (names) do
		local value = ARDOUR.LuaAPI.get_processor_param (halyard, parameter_index (plugin, name), false)
		print (string.format ("VALUE %s %g", name, value))
	end
end

local function names_of (list)
	local names = {}
	for name in string.gmatch (list, "[^|]+") do names[#names + 1] = name end
	return names
end

-- The saved session again: the track, its processors, what the plug-in sends and holds.
local function run_load ()
	start_engine ()
	if load_session (session_dir, session_name) == nil or Session == nil then
		fail ("could not load the session in " .. session_dir)
	end
	local track = nil
	for t in Session:get_tracks ():iter () do
		if t:name () == "Halyard" then track = t end
	end
	if track == nil then fail ("the loaded session has no track Halyard") end
	local found = processors (track)
	local names = {}
	for _, p in ipairs (found) do names[#names + 1] = p:name () end
	print ("READY")
	print ("PROCESSORS " .. table.concat (names, "|"))
	if #found < 2 then fail ("the loaded track lost its processors") end
	-- The plug-in recalls its state: the first of what it sends after the load.
	local recalled = wait_for_events (found[2], 0)
	print ("EVENTS load: " .. table.concat (recalled, "|"))
	print_changed (found[1], names_of (changes))
	print_values (found[1])
end

local function run ()
	if load then return run_load () end
	start_engine ()
	if create_session (session_dir, session_name, 48000) == nil or Session == nil then
		fail ("could not create a session in " .. session_dir)
	end

	local info = nil
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType[plugin_type] and p.name == "Halyard" then info = p end
	end
	if info == nil then fail ("Ardour lists no " .. plugin_type .. " plug-in named Halyard") end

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
	for _, p in ipairs (processors (track)) do names[#names + 1] = p:name () end
	print ("READY")
	print ("PROCESSORS " .. table.concat (names, "|"))

	-- Let a few blocks pass first: whatever the plug-in sends unasked shows up here.
	ARDOUR.LuaAPI.usleep (200000)
	local seen = #recorded (probe)
	print ("EVENTS idle: " .. table.concat (recorded (probe), "|"))

	local plugin = halyard:to_insert ():plugin (0)
	for _, name in ipairs (names_of (changes)) do
		local index = parameter_index (plugin, name)
		if not ARDOUR.LuaAPI.set_processor_param (halyard, index, upper (plugin, index)) then
			fail ("could not set " .. name)
		end
		local new = wait_for_events (probe, seen)
		seen = seen + #new
		print ("EVENTS set " .. name .. ": " .. table.concat (new, "|"))
	end

	-- A note on the track's input, as from a keyboard.
	local parser = ARDOUR.RawMidiParser ()
	local midi_track = track:to_track ():to_midi_track ()
	for _, byte in ipairs ({ 0x90, 0x3C, 0x64 }) do
		if parser:process_byte (byte) then
			midi_track:write_immediate_event (Evoral.EventType.MIDI_EVENT, parser:buffer_size (),
			                                  parser:midi_buffer ())
		end
	end
	local echoed = wait_for_events (probe, seen)
	print ("EVENTS note: " .. table.concat (echoed, "|"))

	if not save then return end
	print_changed (halyard, names_of (changes))
	print_values (halyard)
	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("could not save") end
end

local ok, err = pcall (run)
if not ok then
	print ("ERROR " .. (type (err) == "table" and err.text or tostring (err)))
end
if Session ~= nil then close_session () end
print ("DONE")
