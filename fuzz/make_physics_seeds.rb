# Seed corpus for fuzz_physics: the robot's parts and joints (rsg/agent/nao/*.rsg) in the target's
# encoding, one byte per choice (see fuzz/physics_fuzz.cpp): chains of up to four parts on the
# ground, each with the robot's mass shape and collider, joined by its hinges with their anchors,
# axes, stops and motor limits, attached first and then given anchor and axis; and the same
# chains joined by the other joint classes.
# Usage: ruby fuzz/make_physics_seeds.rb [corpus dir]

out = ARGV[0] || File.join(__dir__, 'corpus', 'physics')

# The target's table of corner values: a value given exactly by one is its index.
CORNERS = { 0.0 => 0, 1.0 => 17, -1.0 => 18 }.freeze
LITERAL = 255
MAX_FORCE = 20.0
MAX_SPEED = 6.1348
# Transforms are numbered from 1 as a joint's host (0 is the scene's root), bodies from 1 as an
# attached side (0 is the world).
HINGE = 0
HINGE2 = 1
UNIVERSAL = 2
SLIDER = 3
BALL = 4
FIXED = 5
# Each joint class's setters, as the target numbers them.
SETTERS = {
  HINGE => %i[attach anchor axis low high force speed1 speed2],
  HINGE2 => %i[attach anchor axis1 axis2 low high force speed1 speed2],
  UNIVERSAL => %i[attach anchor axis1 axis2 low high force speed1 speed2],
  SLIDER => %i[attach axis low high force speed1 speed2],
  BALL => %i[attach anchor low high force speed1],
  FIXED => %i[attach low high force speed1]
}.freeze

def value(x)
  x = x.to_f
  CORNERS.key?(x) ? [CORNERS[x]] : [LITERAL] + [x].pack('e').bytes
end

# Three values (the vector shape that reads each).
def vector(x, y, z)
  [10] + value(x) + value(y) + value(z)
end

# A part: placed at pos, its mass shape (:box, :sphere or :capsule with its sizes) and the same
# shape as its collider, with a contact handler.
def part(pos, mass, shape, *size)
  bytes = [1, 0] + vector(*pos) + [0] + value(mass)
  case shape
  when :box
    bytes += [0] + vector(*size)
    collider = [0, 0] + vector(*size)
  when :sphere
    bytes += [1] + value(size[0])
    collider = [1, 0] + value(size[0])
  else
    bytes += [2] + value(size[0]) + value(size[1])
    collider = [2, 0] + value(size[0]) + value(size[1])
  end
  # One collider: no TransformCollider, its shape and one size call, no offset, a handler.
  bytes + [1, 0] + collider + [0, 1, 0]
end

# A joint in the Transform of its first body, with the setters given as [name, arguments...].
def joint(type, host, first, second, setters)
  raise 'a joint takes at most 9 setters' if setters.size > 9

  bytes = [type, host, 0, first, 1, second, 1, setters.size]
  setters.each do |name, *args|
    bytes << SETTERS[type].index(name)
    case name
    when :anchor then bytes += [0] + vector(*args)
    when :axis, :axis1, :axis2 then bytes += [0] + vector(*args)
    when :low, :high, :force then bytes += [args[0]] + value(args[1])
    when :speed1, :speed2 then bytes += value(args[0])
    end
  end
  bytes
end

# A robot hinge: attached to its own part and the parent's, then anchor, axis, stops and motor.
def hinge(host, parent, anchor, axis, low, high)
  joint(HINGE, host, host, parent,
        [[:attach], [:anchor, *anchor], [:axis, *axis], [:low, 0, low], [:high, 0, high],
         [:force, 0, MAX_FORCE], [:speed1, MAX_SPEED]])
end

# A scene of parts on the ground plane, and its joints.
def scene(parts, joints)
  [parts.size - 2, 0, 1, 1, 0] + parts.flatten + [joints.size] + joints.flatten
end

TORSO = part([0, 0, 0.385], 1.2171, :box, 0.1, 0.1, 0.18)
NECK = part([0, 0, 0.475], 0.05, :capsule, 0.015, 0.08)
HEAD = part([0, 0, 0.54], 0.35, :sphere, 0.065)
HIP1 = part([0.055, -0.01, 0.27], 0.09, :sphere, 0.01)
HIP2 = part([0.055, -0.01, 0.27], 0.125, :sphere, 0.01)
THIGH = part([0.055, 0, 0.23], 0.275, :box, 0.07, 0.07, 0.14)
SHANK = part([0.055, 0.005, 0.105], 0.225, :box, 0.08, 0.07, 0.11)
ANKLE = part([0.055, -0.005, 0.05], 0.125, :sphere, 0.01)
FOOT = part([0.055, 0.025, 0.015], 0.2, :box, 0.08, 0.16, 0.03)
SHOULDER = part([-0.098, 0, 0.46], 0.07, :sphere, 0.01)
UPPERARM = part([-0.108, 0.02, 0.46], 0.15, :box, 0.07, 0.08, 0.06)
ELBOW = part([-0.098, 0.09, 0.469], 0.035, :sphere, 0.01)
LOWERARM = part([-0.098, 0.14, 0.469], 0.2, :box, 0.05, 0.11, 0.05)
HIP_AXIS = [-0.7071, 0, 0.7071].freeze

# The torso, hip 2 and the thigh, hip 2 held by a joint of two axes (the first hip's and the
# second's) with stops on one axis, the thigh by its hinge.
def hip_with_two_axes(type, axis, low, high)
  scene([TORSO, HIP2, THIGH],
        [joint(type, 2, 2, 1,
               [[:attach], [:anchor, 0, 0, 0], [:axis1, *HIP_AXIS], [:axis2, 0, 1, 0],
                [:low, axis, low], [:high, axis, high], [:force, 0, MAX_FORCE],
                [:force, 1, MAX_FORCE], [:speed2, MAX_SPEED]]),
         hinge(3, 2, [0, -0.01, 0.04], [1, 0, 0], -25, 100)])
end

seeds = {
  'neck-head' => scene([TORSO, NECK, HEAD],
                       [hinge(2, 1, [0, 0, 0], [0, 0, 1], -120, 120),
                        hinge(3, 2, [0, 0, -0.005], [1, 0, 0], -45, 45)]),
  'right-hip' => scene([TORSO, HIP1, HIP2, THIGH],
                       [hinge(2, 1, [0, 0, 0], HIP_AXIS, -90, 1),
                        hinge(3, 2, [0, 0, 0], [0, 1, 0], -45, 25),
                        hinge(4, 3, [0, -0.01, 0.04], [1, 0, 0], -25, 100)]),
  # The thigh hangs from the world where the hip holds it.
  'right-leg' => scene([THIGH, SHANK, ANKLE, FOOT],
                       [hinge(1, 0, [0, -0.01, 0.04], [1, 0, 0], -25, 100),
                        hinge(2, 1, [0, -0.01, 0.045], [1, 0, 0], -130, 1),
                        hinge(3, 2, [0, 0, 0], [1, 0, 0], -45, 75),
                        hinge(4, 3, [0, -0.03, 0.035], [0, 1, 0], -25, 45)]),
  'left-arm' => scene([SHOULDER, UPPERARM, ELBOW, LOWERARM],
                      [hinge(1, 0, [0, 0, 0], [1, 0, 0], -120, 120),
                       hinge(2, 1, [0.01, -0.02, 0], [0, 0, 1], -1, 95),
                       hinge(3, 2, [0, 0, 0], [0, 1, 0], -120, 120),
                       hinge(4, 3, [0, -0.05, 0], [0, 0, 1], -90, 1)]),
  # The two hip hinges as one hinge-2 and as one universal joint between the torso and hip 2.
  'hip-hinge2' => hip_with_two_axes(HINGE2, 0, -90, 1),
  'hip-universal' => hip_with_two_axes(UNIVERSAL, 1, -45, 25),
  # The head on a ball joint, the neck fixed to the torso, the arm's shoulder on a slider.
  'ball-fixed-slider' => scene([TORSO, NECK, HEAD, SHOULDER],
                               [joint(FIXED, 2, 2, 1, [[:attach]]),
                                joint(BALL, 3, 3, 2,
                                      [[:attach], [:anchor, 0, 0, -0.005]]),
                                joint(SLIDER, 4, 4, 1,
                                      [[:attach], [:axis, 1, 0, 0], [:low, 0, -1],
                                       [:high, 0, 1], [:force, 0, MAX_FORCE]])])
}

Dir.mkdir(out) unless Dir.exist?(out)
seeds.each do |name, bytes|
  raise "#{name}: a choice is not a byte" unless bytes.all? { |b| b.between?(0, 255) }

  File.binwrite(File.join(out, name), bytes.pack('C*'))
end
puts out
