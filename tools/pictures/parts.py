"""The 60 body parts: mask names and the rectangles they occupy on the figure.

Each row: (index, name, w, h, x, y, outline w, outline h, outline x, outline y).
The outline masks carry the same name with "L_" in front.
"""

PARTS = [
    (0, 'HITAI', 21, 8, 87, 27, 23, 9, 86, 26),  # forehead
    (1, 'MIGIME', 10, 10, 87, 35, 12, 13, 86, 33),  # right eye
    (2, 'HIDARIME', 12, 12, 97, 34, 12, 13, 97, 33),  # left eye
    (3, 'HANA', 6, 8, 94, 39, 6, 10, 94, 38),  # nose
    (4, 'KUCHI', 21, 13, 87, 45, 20, 14, 87, 45),  # mouth
    (5, 'KOUTOUBU', 25, 13, 85, 25, 23, 8, 86, 26),  # back of the head
    (6, 'KUBI', 21, 11, 87, 55, 22, 13, 87, 53),  # neck
    (7, 'MIGIMUNE', 24, 42, 74, 61, 24, 43, 74, 60),  # right chest
    (8, 'HIDARIMUNE', 26, 43, 97, 60, 26, 43, 97, 60),  # left chest
    (9, 'MIGIKATA', 15, 18, 70, 56, 14, 19, 70, 55),  # right shoulder
    (10, 'HIDARIKATA', 15, 19, 112, 56, 15, 19, 112, 56),  # left shoulder
    (11, 'HARA', 30, 24, 83, 102, 31, 24, 83, 102),  # belly
    (12, 'MIGIWAKIBARA', 14, 24, 79, 101, 15, 24, 79, 101),  # right flank
    (13, 'HIDARIWAKIBARA', 14, 24, 103, 102, 15, 24, 103, 102),  # left flank
    (14, 'SENAKA', 55, 70, 71, 55, 55, 71, 71, 55),  # back
    (15, 'MIGIJOUWAN', 27, 30, 47, 44, 27, 30, 47, 44),  # right upper arm
    (16, 'MIGIZENWAN', 29, 31, 22, 22, 29, 31, 22, 22),  # right forearm
    (17, 'MIGITENOHIRA', 17, 18, 10, 12, 17, 17, 10, 13),  # right palm
    (18, 'MIGITENOKOU', 19, 20, 9, 11, 18, 18, 9, 12),  # back of the right hand
    (19, 'MIGITEOYAYUBI', 5, 10, 21, 6, 7, 11, 20, 6),  # right thumb
    (20, 'MIGITEHITOSASHIYUBI', 9, 10, 9, 4, 11, 11, 8, 3),  # right index finger
    (21, 'MIGITENAKAYUBI', 11, 11, 3, 5, 12, 13, 3, 4),  # right middle finger
    (22, 'MIGITEKUSURIYUBI', 10, 10, 2, 10, 12, 11, 1, 10),  # right ring finger
    (23, 'MIGITEKOYUBI', 8, 7, 2, 16, 10, 8, 1, 16),  # right little finger
    (24, 'HIDARIJOUWAN', 28, 32, 124, 42, 28, 33, 124, 42),  # left upper arm
    (25, 'HIDARIZENWAN', 29, 29, 148, 23, 30, 30, 147, 23),  # left forearm
    (26, 'HIDARITENOHIRA', 17, 16, 170, 13, 19, 16, 169, 12),  # left palm
    (27, 'HIDARITENOKOU', 19, 18, 169, 11, 19, 17, 169, 11),  # back of the left hand
    (28, 'HIDARITEOYAYUBI', 5, 9, 170, 7, 6, 10, 170, 6),  # left thumb
    (29, 'HIDARITEHITOSASHIYUBI', 8, 11, 178, 3, 9, 11, 177, 3),  # left index finger
    (30, 'HIDARITENAKAYUBI', 9, 13, 182, 3, 12, 14, 180, 3),  # left middle finger
    (31, 'HIDARITEKUSURIYUBI', 10, 10, 184, 7, 11, 12, 183, 7),  # left ring finger
    (32, 'HIDARITEKOYUBI', 9, 8, 186, 13, 10, 9, 185, 13),  # left little finger
    (33, 'KAFUKUBU', 30, 18, 83, 124, 30, 18, 83, 124),  # lower belly
    (34, 'MIGIASHITSUKENE', 13, 14, 77, 124, 17, 18, 77, 124),  # right groin
    (35, 'HIDARIASHITSUKENE', 12, 14, 106, 125, 15, 16, 104, 125),  # left groin
    (36, 'CHINKO', 3, 11, 97, 141, 5, 12, 96, 141),  # member
    (37, 'KINTAMA', 9, 8, 94, 141, 11, 9, 93, 141),  # testicles
    (38, 'MIGISHIRI', 3, 9, 76, 123, 4, 9, 76, 124),  # right buttock
    (39, 'HIDARISHIRI', 4, 9, 117, 123, 4, 7, 116, 125),  # left buttock
    (40, 'MIGIASHIMOMO', 42, 54, 53, 131, 43, 55, 52, 131),  # right thigh
    (41, 'MIGIASHISUNE', 43, 57, 23, 174, 44, 58, 22, 173),  # right shin
    (42, 'MIGIASHINOKOU', 24, 26, 8, 226, 24, 28, 8, 224),  # top of the right foot
    (43, 'MIGIASHINOURA', 26, 28, 7, 225, 24, 28, 8, 224),  # sole of the right foot
    (44, 'MIGIASHIOYAYUBI', 7, 7, 12, 251, 9, 7, 11, 251),  # right big toe
    (45, 'MIGIASHIHITOSASHIYUBI', 6, 6, 9, 250, 8, 7, 8, 249),  # right second toe
    (46, 'MIGIASHINAKAYUBI', 6, 6, 7, 247, 7, 6, 7, 247),  # right middle toe
    (47, 'MIGIASHIKUSURIYUBI', 5, 6, 6, 245, 6, 7, 5, 244),  # right fourth toe
    (48, 'MIGIASHIKOYUBI', 5, 5, 5, 242, 5, 7, 5, 241),  # right little toe
    (49, 'HIDARIASHIMOMO', 44, 55, 102, 130, 45, 56, 102, 130),  # left thigh
    (50, 'HIDARIASHISUNE', 43, 58, 134, 173, 44, 57, 133, 173),  # left shin
    (51, 'HIDARIASHINOKOU', 23, 28, 167, 225, 24, 28, 166, 225),  # top of the left foot
    (52, 'HIDARIASHINOURA', 25, 28, 166, 225, 24, 28, 166, 225),  # sole of the left foot
    (53, 'HIDARIASHIOYAYUBI', 6, 5, 177, 251, 7, 7, 176, 250),  # left big toe
    (54, 'HIDARIASHIHITOSASHIYUBI', 6, 7, 181, 250, 7, 8, 180, 249),  # left second toe
    (55, 'HIDARIASHINAKAYUBI', 4, 6, 184, 248, 6, 7, 183, 247),  # left middle toe
    (56, 'HIDARIASHIKUSURIYUBI', 4, 5, 186, 246, 5, 6, 185, 245),  # left fourth toe
    (57, 'HIDARIASHIKOYUBI', 3, 4, 188, 245, 4, 5, 187, 244),  # left little toe
    (58, 'MIGIMIMI', 4, 9, 83, 38, 5, 11, 82, 37),  # right ear
    (59, 'HIDARIMIMI', 5, 10, 107, 37, 5, 11, 107, 36),  # left ear
]

# Parts on the back or the underside: they lie behind front parts.
BACK_PARTS = (5, 14, 18, 27, 38, 39, 43, 52)
FRONT_PARTS = tuple(p[0] for p in PARTS if p[0] not in BACK_PARTS)

FIG_W, FIG_H = 200, 261


def rect(k):
    """(x0, y0, x1, y1) of part k's mask, right and bottom exclusive."""
    p = PARTS[k]
    return p[4], p[5], p[4] + p[2], p[5] + p[3]


def outline_rect(k):
    p = PARTS[k]
    return p[8], p[9], p[8] + p[6], p[9] + p[7]
