ardour {
	["type"]    = "dsp",
	name        = "Halyard Test Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "Halyard",
	description = [[Passes everything through and records the first MIDI events that reach it, so
that a session script can read what a plug-in before it sent.]]
}

-- Shared memory: int 0 counts the recorded events; then one slot per event: its size and its
-- first `bytes` bytes (-1 where the event is shorter). The session script reads it from another
-- thread, so the count is published last, atomically.
local capacity = 64
local bytes = 16
local slot = 1 + bytes

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + capacity * slot)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local ib = in_map:get (ARDOUR.DataType ("midi"), 0)
	if ib == ARDOUR.ChanMapping.Invalid then
		return
	end
	local shm = self:shmem ()
	local count = shm:atomic_get_int (0)
	local slots = shm:to_int (1):array ()
	for _, e in pairs (bufs:get_midi (ib):table ()) do
		if count < capacity then
			local data = e:buffer ():array ()
			local size = e:size ()
			slots[count * slot + 1] = size
			for j = 1, bytes do
				slots[count * slot + 1 + j] = j <= size and data[j] or -1
			end
			count = count + 1
		end
	end
	shm:atomic_set_int (0, count)
end
